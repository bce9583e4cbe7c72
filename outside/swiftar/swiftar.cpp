// A stand-in of the number-programming module. It offers the four entries the
// station binds by ordinal and shows what it was given in a message box. With
// a phone it first asks the station for the phone type (command 0xE052, which
// the station answers through ordinal 4) and offers help on its own topic
// (command 0xE805 with the topic as lParam), as the real module's F1 does.
// Every call is noted in SWIFTAR.LOG in the working directory.
#include <plat/module.h>
#include <plat/path.h>
#include <plat/window.h>

#include <cstdio>
#include <string>

namespace {

constexpr UINT kCmSwiftarScan = 0xE052;
constexpr UINT kCmHelpSwiftar = 0xE805;
constexpr LPARAM kHelpTopic = 0x0101;
constexpr const char* kCaption = "Number Programming";

std::string phone_type;

void note(const std::string& line) {
  if (std::FILE* f = plat::path::fopen(".\\SWIFTAR.LOG", "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string text(LPCSTR s) { return s ? s : ""; }

WORD run_without_phone(HWND main_window, LPCSTR language) {
  note("RUN " + text(language));
  MessageBox(main_window, ("Number programming without a phone.\nLanguage: " + text(language)).c_str(), kCaption,
             MB_OK | MB_ICONINFORMATION);
  return 0;
}

WORD set_phone_type(LPCSTR type) {
  phone_type = text(type);
  note("PHONETYPE " + phone_type);
  return 0;
}

WORD configure(HWND main_window, LPCSTR language, HINSTANCE resources) {
  note(std::string("CONFIGURE ") + text(language) + (resources ? " resources" : " no-resources"));
  MessageBox(main_window, "Number programming configuration.", kCaption, MB_OK | MB_ICONINFORMATION);
  return 0;
}

WORD run_with_phone(HWND main_window, LPCSTR language, HINSTANCE resources, HINSTANCE functionality) {
  note(std::string("PHONE ") + text(language) + (resources ? " resources" : " no-resources") +
       (functionality ? " functionality" : " no-functionality"));
  phone_type.clear();
  SendMessage(main_window, WM_COMMAND, kCmSwiftarScan, 0);
  note("SCANNED " + phone_type);
  // Help on the module's own topic, as its window's F1 asks for it.
  PostMessage(main_window, WM_COMMAND, kCmHelpSwiftar, kHelpTopic);
  plat::win::pump_waiting();
  const std::string shown = phone_type.empty() ? "No phone found." : "Phone type: " + phone_type;
  MessageBox(main_window, ("Number programming.\n" + shown).c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
  return 0;
}

const plat::mod::Export kExports[] = {
    {3, "SWIFTAR_RUN", reinterpret_cast<void*>(run_without_phone)},
    {4, "SWIFTAR_PHONETYPE", reinterpret_cast<void*>(set_phone_type)},
    {5, "SWIFTAR_CONFIGURE", reinterpret_cast<void*>(configure)},
    {6, "SWIFTAR_PHONE", reinterpret_cast<void*>(run_with_phone)},
};

BOOL init(HINSTANCE) {
  phone_type.clear();
  return TRUE;
}

}  // namespace

VARDO_MODULE(kExports, init, nullptr)
