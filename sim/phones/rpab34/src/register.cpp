// Makes the second- and fourth-family phone a model that lines can choose:
// "model=rpab34" (an RPA-3 by default) or "model=rpab67" (an RPA-6), and
// "variant=<c>" for the hardware variant it reports.
#include <sim/rpab34_phone.h>

namespace {

// The phone's family follows its type line; the model's name only gives the
// default type.
sim::ModelFactory factory(const char* default_type) {
  return [default_type](const sim::Args& args, std::string* error) -> std::unique_ptr<sim::PhoneModel> {
    std::string text = sim::make_version_text(default_type);
    if ((args.has("type") || args.has("version") || args.has("versionfile")) &&
        !sim::version_text_from(args, &text, error))
      return nullptr;
    auto phone = std::make_unique<sim::RpabPhone>(text);
    if (args.has("variant")) {
      const std::string v = args.get("variant");
      if (v.size() != 1) {
        if (error) *error = "variant must be one character";
        return nullptr;
      }
      phone->st.variant = BYTE(v[0]);
    }
    return phone;
  };
}

struct Registration {
  Registration() {
    sim::register_model("rpab34", factory(sim::kRpab34PhoneType));
    sim::register_model("rpab67", factory(sim::kRpab67PhoneType));
  }
} registration;

}  // namespace
