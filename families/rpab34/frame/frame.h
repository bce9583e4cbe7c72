// RPAB34's connection object, fault-log object and the library-wide values
// of its phone connection.
#pragma once

#include <fncore/frame.h>

#include <string>

namespace rpab34 {

// The library's texts.
extern const fncore::LibraryTexts kTexts;

struct ConnectionValues {
  WORD sim_lock = 0;
  BYTE imei_handling = 0;
  WORD continuous_channel = 0;
};
ConnectionValues& connection_values();

// The designator in a version text: six characters from "RP", cut to five
// unless they are "RPA-3S"; the whole text when it has no "RP".
std::string designator_of(const char* version);
// The software-version field of the fault-log record: the version (four
// characters from the fourth when the third is '0', else five from the
// third with its first '-' removed), a blank and the designator.
std::string software_version_field(const char* version, const char* designator);

// The module's start-up and exit.
BOOL module_init(HINSTANCE self);
void module_exit();

}  // namespace rpab34

inline namespace fncore_cb2 {

class C_RQPCIFNMAIN : public C_COREPCIFNMAIN {
 public:
  BOOL OPENCONNECTION() override;
  BOOL CLOSECONNECTION() override;
  BOOL IDENTIFYPHONE() override;
};

class C_RQPCIFAULTLOG : public C_COREPCIFAULTLOG {
 public:
  BOOL READFROMPHONE() override;
};

class C_RQFnDllApp : public C_CoreFnDllApp {
 public:
  C_RQFnDllApp();
  ~C_RQFnDllApp() override;
};

}  // inline namespace fncore_cb2
