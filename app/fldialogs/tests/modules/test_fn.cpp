// A functionality library for the fault-log tests: VALIDATEFAULTLOGDATA
// answers what .\fltestfn.ini [VALIDATE] Result says and notes the serial
// number it was given.
#include <plat/module.h>
#include <plat/profile.h>

#include <string>

namespace {

WORD VALIDATEFAULTLOGDATA(char* record) {
  const std::string serial(record + 14, 16);
  WritePrivateProfileString("VALIDATE", "Serial", serial.c_str(), ".\\fltestfn.ini");
  WritePrivateProfileString("VALIDATE", "Product", std::string(record, 8).c_str(), ".\\fltestfn.ini");
  return static_cast<WORD>(GetPrivateProfileInt("VALIDATE", "Result", 0, ".\\fltestfn.ini"));
}

const plat::mod::Export kExports[] = {
    {10, "VALIDATEFAULTLOGDATA", reinterpret_cast<void*>(VALIDATEFAULTLOGDATA)},
};

}  // namespace

VARDO_MODULE(kExports, nullptr, nullptr)
