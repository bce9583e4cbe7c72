// The station with KP31XEN loaded over the simulated first-family phone
// behind the bus box on COM1, and the phone reachable from the test.
#pragma once

#include <app/application.h>
#include <app/phone_interface.h>
#include <support/station_setup.h>

#include <sim/args.h>
#include <sim/busbox.h>
#include <sim/bytes.h>
#include <sim/kp31x_phone.h>

#include <plat/line.h>
#include <plat/path.h>
#include <plat/profile.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace kp31xen_test {

// The phone of the test's line, reachable from the test.
inline sim::Kp31xPhone* phone = nullptr;

inline void register_phone() {
  static bool done = false;
  if (done) return;
  done = true;
  // Arguments: type=<phone type> (RTD-2 is the dual-band model), regstatus=<the
  // bus box's registration answer> (3: the phone does not register), boxversion=<the
  // bus box's version text>.
  plat::line::register_factory("kp31xentest", [](const std::string& text) -> std::unique_ptr<plat::line::Device> {
    sim::Args args;
    args.parse(text);
    const std::string type = args.get("type", sim::kDefaultPhoneType);
    auto model = std::make_unique<sim::Kp31xPhone>();
    model->set_version_text(sim::make_version_text(type));
    model->st.info[1] = model->version_text();
    if (type == "RTD-2") model->st.cellular_type = 13;
    phone = model.get();
    sim::BusBoxConfig config;
    bool ok = true;
    config.registration_status = static_cast<BYTE>(args.get_int("regstatus", config.registration_status, &ok));
    config.box_version = args.get("boxversion", config.box_version);
    return std::make_unique<sim::BusBox>(config, std::move(model));
  });
}

class Kp31xenStation : public station_setup::LibraryStationTest {
 protected:
  void Prepare() override {
    register_phone();
    WritePrivateProfileString("386Enh", "COM1Line", "sim:kp31xentest", "SYSTEM.INI");
  }
  // A file of the test's station directory.
  static std::string station_file(const char* name) { return plat::path::station_dir() + "/" + name; }
};

// The station with the dual-band RTD-2, whose menu has the band items; the
// PCN band's RF defaults start on channel 700.
class Kp31xenDualBand : public Kp31xenStation {
 protected:
  void Prepare() override {
    Kp31xenStation::Prepare();
    WritePrivateProfileString("386Enh", "COM1Line", "sim:kp31xentest,type=RTD-2", "SYSTEM.INI");
    for (const char* key : {"UserInterface", "Functionality"}) WritePrivateProfileString("RTD-2", key, "KP31X", ".\\vardo.ini");
    WritePrivateProfileString("RTD-2RFPCN", "Channel", "700", ".\\vardo.ini");
  }
};

}  // namespace kp31xen_test
