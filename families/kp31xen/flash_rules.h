// The flash dialog's rules that need no window: the LPT port setting, the
// bus adapter check, the PPM package listing and check, the date box text
// and the restore dialog's preselection around a flash.
#pragma once

#include <plat/types.h>

#include <kp31x/ppm.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace kp31xen::flash {

// "LptPort" of the profile as shown: values outside 0..3 read as 1.
int lpt_port(int value);

// A profile flag: "YES", "TRUE", "ON" or "1" in any case is set.
bool flag_set(const std::string& text);

enum class Adapter { kOk, kOldVersion, kWrongBus };
// The bus adapter's version reply and number as the flash button judges
// them; an old adapter only matters when the whole phone is flashed.
Adapter check_adapter(const std::string& reply, double number, bool flash_mode);
std::string old_adapter_warning(double number);

// One "code:name" line per package entry, in the package's order.
std::string package_listing(const std::vector<std::unique_ptr<C_PPMENTRY>>& entries);
// The package suits the phone when its header text is not empty and the
// phone's PPM version begins with it.
bool package_matches(const std::string& header, const std::string& phone_version);

// The date box after the clock was set.
std::string date_text(const std::tm& time);

// The restore dialog's check boxes around a flash.
struct RestoreChoice {
  int welcome = 0, user = 0, profiles = 0, cli = 0, operator_logo = 0;
  bool show = false;
};
// All but the operator logo, shown.
void preselect_defaults(RestoreChoice* choice);
// The parts the user object could not transfer (its error table: welcome
// graphic, user settings, CLI logos, operator logo) checked; the product
// profiles unchecked; the other boxes as they were.
void preselect_errors(const WORD (&errors)[4], RestoreChoice* choice);

}  // namespace kp31xen::flash
