// Makes the first-family phone a model that lines can choose: "model=kp31x".
#include <sim/kp31x_phone.h>

namespace {

struct Registration {
  Registration() {
    sim::register_model("kp31x", [](const sim::Args& args, std::string* error)
                                     -> std::unique_ptr<sim::PhoneModel> {
      std::string text;
      if (!sim::version_text_from(args, &text, error)) return nullptr;
      auto phone = std::make_unique<sim::Kp31xPhone>();
      phone->set_version_text(text);
      phone->st.info[1] = text;
      return phone;
    });
  }
} registration;

}  // namespace
