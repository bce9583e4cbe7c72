// One private profile (ini) file by name: strings, integers and floats.
//
// Objects are short-lived: a caller builds one on the stack for one file,
// reads or writes a few keys and drops it. Every user-interface library
// compiles this class in; the first family's library also exports it.
#pragma once

#include <plat/types.h>

#include <string>

class VARDO_EXPORT C_COREINIFILE {
 public:
  // A full path, or a bare name that means the station's Windows directory.
  explicit C_COREINIFILE(LPCSTR file_name);

  // Non-zero on success.
  BOOL SETPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR value);
  BOOL SETPROFILEINT(LPCSTR section, LPCSTR key, short value);   // "%d"
  BOOL SETPROFILEFLOAT(LPCSTR section, LPCSTR key, float value);  // "%f"

  // At most 255 characters; the default when the key is missing. The text is
  // the caller's own copy.
  std::string GETPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR def);
  // The default goes through its text form, so a missing key gives exactly
  // the default; a present key converts as a decimal number (leading blanks
  // skipped, stops at the first character that does not fit, none gives 0).
  short GETPROFILEINT(LPCSTR section, LPCSTR key, short def);
  float GETPROFILEFLOAT(LPCSTR section, LPCSTR key, float def);

  LPCSTR file_name() const { return m_szFileName; }

 private:
  // What the profile functions give for the key, cut to `limit` characters.
  std::string read(LPCSTR section, LPCSTR key, const std::string& def, DWORD limit);
  char m_szFileName[256];
};
