// The phone-bus families as the benchmarks start them: the phone type the scan
// finds, the simulated phone behind the phone bus, and the library pair, with
// the test pair's user-interface library in the family's own place where the
// benchmark wants the load without the family's menu commands.
#pragma once

#include <plat/profile.h>

#include <filesystem>
#include <string>

namespace bench {

struct PairFamily {
  const char* name;
  const char* type;       // the phone type the scan finds
  const char* line;       // the simulated phone behind the phone bus
  const char* library;    // the functionality library
  const char* ui_module;  // the user-interface stand-in, installed as <library>TESTEN.so
};

inline constexpr PairFamily kPhoneBusFamilies[] = {
    {"first (KP31X)", "RTA-5", "phonebus,model=kp31x", "KP31X", "PhoneTestPairUi.so"},
    {"second (RPAB34)", "RPA-3", "phonebus,format=short,model=rpab34", "RPAB34", "PairloadRPAB34Ui.so"},
    {"third (RP258)", "RPA-8", "phonebus,format=short,model=rp258", "RP258", "RP258TestUi.so"},
    {"fourth (RPAB67)", "RPA-6", "phonebus,format=short,model=rpab67", "RPAB67", "PairloadRPAB67Ui.so"},
};

// The station settings of the current station directory for scanning COM1's
// phone bus, whose far end is `com1_line`.
inline void write_phone_bus_settings(const std::string& com1_line) {
  WritePrivateProfileString("PORTS", "1", "1", ".\\ktx.ini");
  WritePrivateProfileString("PRIORITY", "0", "1,1,29", ".\\ktx.ini");
  WritePrivateProfileString("386Enh", "COM1Line", com1_line.c_str(), "SYSTEM.INI");
}

// The test pair's user-interface library, from `module_dir`, in the place of
// the family's own in `program_dir`, and the settings that pair it with the
// family's functionality library.
inline void install_test_ui(const PairFamily& fam, const std::string& module_dir, const std::string& program_dir) {
  const std::string ui = std::string(fam.library) + "TEST";
  std::filesystem::copy_file(std::filesystem::path(module_dir) / fam.ui_module,
                             std::filesystem::path(program_dir) / (ui + "EN.so"));
  WritePrivateProfileString(fam.type, "UserInterface", ui.c_str(), ".\\vardo.ini");
  WritePrivateProfileString(fam.type, "Functionality", fam.library, ".\\vardo.ini");
  WritePrivateProfileString("UI", "Functionality", fam.library, ".\\PAIRTEST.INI");
}

}  // namespace bench
