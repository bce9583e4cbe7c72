// The station with the simulated second-family phone on the phone bus of
// COM1: the program scans it, loads RPAB34 and RPAB34EN and installs the
// library's menu.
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

inline void register_phone() {
  static bool done = false;
  if (done) return;
  done = true;
  // Arguments: project=<hardware project 32, 33 or 41> (the phone's variant
  // byte), revision=<the extended-range flag>.
  plat::line::register_factory("rpab34enfiles", [](const std::string& text) -> std::unique_ptr<plat::line::Device> {
    sim::Args args;
    args.parse(text);
    auto model = std::make_unique<sim::RpabPhone>();
    bool ok = true;
    model->st.variant = static_cast<BYTE>(args.get_int("project", 32, &ok));
    model->st.extended_range = static_cast<BYTE>(args.get_int("revision", 0, &ok));
    if (!product_version_text.empty()) model->st.prod_info[1] = product_version_text;
    phone = model.get();
    sim::PhoneBusConfig config;
    config.extended = false;
    return std::make_unique<sim::PhoneBus>(config, std::move(model));
  });
}

class FilesStation : public station_setup::LibraryStationTest {
 protected:
  // ",project=33" and the like, before the station starts.
  std::string line_args_;
  void Prepare() override {
    register_phone();
    WritePrivateProfileString("PORTS", "1", "1", ".\\ktx.ini");
    WritePrivateProfileString("PRIORITY", "0", "1,1,29", ".\\ktx.ini");
    WritePrivateProfileString("386Enh", "COM1Line", ("sim:rpab34enfiles" + line_args_).c_str(), "SYSTEM.INI");
  }
};
