/*
 * Reads and writes the keys of one INI file through the Windows profile calls. Numbers travel as
 * text: the integer and float setters format the value and use the string setter, and the matching
 * getters format their default, so a missing key and a present one go through the same parse.
 */
#include <uicore/ini_file.h>

#include <plat/profile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kTextLimit = 255;
// Numbers are read as short texts: at most 25 characters.
constexpr DWORD kNumberLimit = 25;

}  // namespace

C_COREINIFILE::C_COREINIFILE(LPCSTR file_name) {
  std::snprintf(m_szFileName, sizeof m_szFileName, "%s", file_name ? file_name : "");
}

std::string C_COREINIFILE::read(LPCSTR section, LPCSTR key, const std::string& def, DWORD limit) {
  char buffer[kTextLimit + 1] = {};
  // The size passed counts the terminating null, hence limit + 1; limit must not exceed
  // kTextLimit, or the call could write past buffer.
  GetPrivateProfileString(section, key, def.c_str(), buffer, limit + 1, m_szFileName);
  return buffer;
}

BOOL C_COREINIFILE::SETPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, m_szFileName);
}

BOOL C_COREINIFILE::SETPROFILEINT(LPCSTR section, LPCSTR key, short value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return SETPROFILESTRING(section, key, text);
}

BOOL C_COREINIFILE::SETPROFILEFLOAT(LPCSTR section, LPCSTR key, float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return SETPROFILESTRING(section, key, text);
}

std::string C_COREINIFILE::GETPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR def) {
  return read(section, key, def ? def : "", kTextLimit);
}

short C_COREINIFILE::GETPROFILEINT(LPCSTR section, LPCSTR key, short def) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", def);
  // Text that does not start with a number gives 0, not def.
  return static_cast<short>(std::atol(read(section, key, text, kNumberLimit).c_str()));
}

float C_COREINIFILE::GETPROFILEFLOAT(LPCSTR section, LPCSTR key, float def) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(def));
  return static_cast<float>(std::atof(read(section, key, text, kNumberLimit).c_str()));
}
