/*
 * Decides and words what a flash run needs without opening a window. Each function works from its
 * arguments alone and keeps no state; the two preselect functions write into the caller's
 * RestoreChoice, where later calls build on what earlier ones left.
 */
#include "flash_rules.h"

#include <kp31x/ppm.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace kp31xen::flash {

int lpt_port(int value) { return value < 0 || value > 3 ? 1 : value; }

bool flag_set(const std::string& text) {
  std::string upper = text;
  // Going through unsigned char matters: toupper is undefined for negative char values other than
  // EOF.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper == "YES" || upper == "TRUE" || upper == "ON" || upper == "1";
}

Adapter check_adapter(const std::string& reply, double number, bool flash_mode) {
  const bool flashing_bus = reply.find("JKV-8") != std::string::npos || reply.find("JKW-8") != std::string::npos;
  // Tested before the version, so a wrong bus wins in both modes; the negated comparison also
  // refuses NaN. With a matching reply, 2.5 gives kOldVersion when flashing and kOk for a PPM
  // package alone.
  if (!(number > 0.0) || !flashing_bus) return Adapter::kWrongBus;
  return flash_mode && number < 3.0 ? Adapter::kOldVersion : Adapter::kOk;
}

std::string old_adapter_warning(double number) {
  char version[32] = {};
  std::snprintf(version, sizeof version, "%2.2f", number);
  return std::string("Warning!\n\nUsing this version of JKV-8/JKW-8 causes that\n") +
         "all user settings are not stored properly (e.g. graphics).\n" + "\nYour JKV-8/JKW-8 version is:\n" +
         version + "\n\nContact your local JKV-8/JKW-8 support to get upgrade.\n" + "\nContinue anyway?\n";
}

std::string package_listing(const std::vector<std::unique_ptr<C_PPMENTRY>>& entries) {
  std::string text;
  for (const auto& entry : entries) {
    // A code shorter than its four characters is padded with blanks in the package.
    std::string code(entry->text, strnlen(entry->text, 4));
    // For an all-blank code the search gives npos, and npos + 1 wraps to 0, so the code becomes
    // empty.
    code.erase(code.find_last_not_of(' ') + 1);
    text += code + ":" + std::string(entry->name, strnlen(entry->name, 8)) + "\r\n";
  }
  return text;
}

bool package_matches(const std::string& header, const std::string& phone_version) {
  // A phone version shorter than the header compares unequal.
  return !header.empty() && phone_version.compare(0, header.size(), header) == 0;
}

std::string date_text(const std::tm& time) {
  char text[80] = {};
  std::snprintf(text, sizeof text, "Check date and time set to ME:\n%2u.%2u.%4u %02u:%02u", unsigned(time.tm_mday),
                unsigned(time.tm_mon + 1), unsigned(time.tm_year + 1900), unsigned(time.tm_hour),
                unsigned(time.tm_min));
  return text;
}

void preselect_defaults(RestoreChoice* choice) {
  choice->welcome = choice->user = choice->profiles = choice->cli = 1;
  choice->operator_logo = 0;
  choice->show = true;
}

void preselect_errors(const WORD (&errors)[4], RestoreChoice* choice) {
  // Same order as the error table; profiles has no entry there.
  int* boxes[4] = {&choice->welcome, &choice->user, &choice->cli, &choice->operator_logo};
  for (int i = 0; i < 4; ++i) {
    if (!errors[i]) continue;
    *boxes[i] = 1;
    choice->show = true;
  }
  choice->profiles = 0;
}

}  // namespace kp31xen::flash
