// Makes the second-family phone a model that lines can choose: "model=rpab34".
#include <sim/rpab34_phone.h>

namespace {

struct Registration {
  Registration() {
    sim::register_model("rpab34", [](const sim::Args& args, std::string* error)
                                      -> std::unique_ptr<sim::PhoneModel> {
      std::string text = sim::make_version_text(sim::kRpab34PhoneType);
      if ((args.has("type") || args.has("version") || args.has("versionfile")) &&
          !sim::version_text_from(args, &text, error))
        return nullptr;
      auto phone = std::make_unique<sim::RpabPhone>(text);
      return phone;
    });
  }
} registration;

}  // namespace
