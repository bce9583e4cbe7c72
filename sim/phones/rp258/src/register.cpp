// Makes the third-family phone a model that lines can choose:
// "model=rp258[,band=gsm|pcn][,mark=RPA-8][,project=381|270]".
#include <sim/rp258_phone.h>

namespace {

// The static object's constructor runs during start-up, so linking this file in is enough to make
// the model known.
struct Registration {
  Registration() {
    sim::register_model("rp258", [](const sim::Args& args, std::string* error)
                                     -> std::unique_ptr<sim::PhoneModel> {
      sim::Rp258Config config;
      const std::string band = args.get("band", "gsm");
      const std::string project = args.get("project", "381");
      // Both options are checked before the configuration is filled, so a bad value gives no phone
      // at all; the caller may pass a null error.
      if ((band != "gsm" && band != "pcn") || (project != "381" && project != "270")) {
        if (error) *error = "band must be gsm or pcn, project 381 or 270";
        return nullptr;
      }
      config.pcn = band == "pcn";
      config.kp270 = project == "270";
      // The default mark follows the band, so pcn has to be set first.
      config.mark = args.get("mark", config.pcn ? "RPA-5" : "RPA-8");
      return std::make_unique<sim::Rp258Phone>(config);
    }, {"band", "mark", "project"});
  }
} registration;

}  // namespace
