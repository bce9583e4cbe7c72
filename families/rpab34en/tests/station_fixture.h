// The station with a simulated phone on the phone bus of COM1: the program
// scans it, loads the pair of its family (RPAB34 and RPAB34EN for the
// second family's RPA-3, RPAB67 and RPAB67EN for the fourth's RPA-6) and
// installs the library's menu.
#pragma once

#include <app/application.h>
#include <support/station_setup.h>

#include <sim/args.h>
#include <sim/phonebus.h>
#include <sim/rpab34_phone.h>

#include <plat/line.h>
#include <plat/profile.h>

#include <memory>
#include <string>


// The phone of the test's line, reachable from the test (a line of its
// own name, apart from the other station tests of the library).
inline sim::RpabPhone* phone = nullptr;
// When set, the product information text (code 1) the next phone gives,
// which RPAB34 takes the phone's designator from.
inline std::string product_version_text;

// The line "sim:<name>[,args]" with a simulated phone of `phone_type` (its
// family follows the type) on the short-format phone bus. Arguments:
// project=<hardware project 32, 33, 41, 42 or 43> (the phone's variant
// byte; by default the family's own), revision=<the extended-range flag>.
inline void register_phone_line(const char* name, const char* phone_type) {
  plat::line::register_factory(name, [phone_type](const std::string& text) -> std::unique_ptr<plat::line::Device> {
    sim::Args args;
    args.parse(text);
    auto model = std::make_unique<sim::RpabPhone>(sim::make_version_text(phone_type));
    bool ok = true;
    model->st.variant = static_cast<BYTE>(args.get_int("project", model->st.variant, &ok));
    model->st.extended_range = static_cast<BYTE>(args.get_int("revision", 0, &ok));
    if (!product_version_text.empty()) model->st.prod_info[1] = product_version_text;
    phone = model.get();
    sim::PhoneBusConfig config;
    config.extended = false;
    return std::make_unique<sim::PhoneBus>(config, std::move(model));
  });
}

// "rpab34enfiles": an RPA-3, a second-family phone; "rpab67enphone": an
// RPA-6, the fourth family's.
inline void register_phone() {
  static bool done = false;
  if (done) return;
  done = true;
  register_phone_line("rpab34enfiles", sim::kRpab34PhoneType);
  register_phone_line("rpab67enphone", sim::kRpab67PhoneType);
}

class FilesStation : public station_setup::LibraryStationTest {
 protected:
  // The line's device, and ",project=33" and the like, before the station starts.
  std::string line_ = "rpab34enfiles";
  std::string line_args_;
  void Prepare() override {
    register_phone();
    WritePrivateProfileString("PORTS", "1", "1", ".\\ktx.ini");
    WritePrivateProfileString("PRIORITY", "0", "1,1,29", ".\\ktx.ini");
    WritePrivateProfileString("386Enh", "COM1Line", ("sim:" + line_ + line_args_).c_str(), "SYSTEM.INI");
  }
};
