/*
 * Loads the two libraries of a phone type, fills one table of function pointers from their exports
 * and takes everything down again. The constructor goes step by step, functionality library first
 * and user interface second, and stops at the first failure after showing a message; four flags
 * record how far it came, and IsLoaded needs them all. Binding is driven by kEntries, whose rows
 * know how to store an address into their own member of PhoneDllProcs. The pointers lead into the
 * loaded libraries, so the destroy entries must be called before the loaders are reset.
 */
#include <app/phone_interface.h>

#include <app/file_names.h>
#include <app/trace.h>

#include <plat/module.h>
#include <plat/resource.h>
#include <plat/text.h>
#include <plat/window.h>

#include <cctype>
#include <cstring>
#include <string>

namespace app {
namespace {

// A function-local static is built on first use, so the route can be set at any point of start-up.
// While it is empty, messages go to the plain message box.
NumberedMessage& numbered_message() {
  static NumberedMessage show;
  return show;
}

}  // namespace

void SetNumberedMessage(NumberedMessage show) { numbered_message() = std::move(show); }

void ShowNumberedMessage(HINSTANCE resources, int id, HWND parent) {
  if (numbered_message()) {
    numbered_message()(resources, id, parent);
    return;
  }
  // Zeroed buffers make a string that cannot be loaded show as empty text.
  char caption[256] = {}, text[256] = {};
  LoadString(resources, 1, caption, sizeof caption);
  LoadString(resources, static_cast<UINT>(id), text, sizeof text);
  MessageBox(parent, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace app

namespace {

// Both libraries use the same ordinals for different entries: 9 is REQUIREDMENUID in one and
// READFAULTLOGDATA in the other. An ordinal therefore means something only together with its
// library.
enum class Lib { UI, FN };

// One entry of PhoneDllProcs: where it comes from and how it is stored.
struct Entry {
  Lib lib;
  const char* name;
  WORD ordinal;
  const char* failure;
  // Casts the address to the type of one member and stores it there, which lets a single loop fill
  // members of different signatures.
  void (*store)(PhoneDllProcs&, void*);
};

// The member's name is also the export name that is looked up, through #field, so renaming a
// member of PhoneDllProcs breaks binding by name.
#define VARDO_PHONE_ENTRY(lib, field, ordinal, failure)                                                      \
  Entry {                                                                                                    \
    lib, #field, ordinal, failure,                                                                           \
        [](PhoneDllProcs& p, void* a) { p.field = reinterpret_cast<decltype(PhoneDllProcs::field)>(a); } \
  }

// The fixed order of the table.
const Entry kEntries[] = {
    VARDO_PHONE_ENTRY(Lib::UI, DESTROYUIHANDLER, 4, "DestroyUI Failed\n"),
    VARDO_PHONE_ENTRY(Lib::UI, CREATEUIHANDLER, 3, "CreateUI Failed\n"),
    VARDO_PHONE_ENTRY(Lib::UI, SETFNWINDOW, 5, "SetFN Failed\n"),
    VARDO_PHONE_ENTRY(Lib::UI, READUIDLLVERSION, 7, "ReadUIDLLVersion Failed\n"),
    VARDO_PHONE_ENTRY(Lib::UI, READUIDLLDESCRIPTION, 6, "ReadUIDLLDescription Failed\n"),
    VARDO_PHONE_ENTRY(Lib::UI, REQUIREDMENUID, 9, "GetMenuID Failed\n"),
    VARDO_PHONE_ENTRY(Lib::UI, GETSTATUSMESSAGE, 10, "GetStatusMessage Failed\n"),
    VARDO_PHONE_ENTRY(Lib::UI, GETCURSORSTYLE, 12, "GetCursorStyle Failed\n"),
    VARDO_PHONE_ENTRY(Lib::FN, CREATEFNHANDLER, 3, "CreateFN Failed\n"),
    VARDO_PHONE_ENTRY(Lib::FN, DESTROYFNHANDLER, 4, "DestroyFN Failed\n"),
    VARDO_PHONE_ENTRY(Lib::FN, SETUIWINDOW, 5, "SetUI Failed\n"),
    VARDO_PHONE_ENTRY(Lib::FN, READFNDLLVERSION, 7, "ReadFNDLLVersion Failed\n"),
    VARDO_PHONE_ENTRY(Lib::FN, READFNDLLDESCRIPTION, 6, "ReadFNDLLDescription Failed\n"),
    VARDO_PHONE_ENTRY(Lib::FN, PHONECHANGED, 11, "FNPhoneChanged Failed\n"),
    VARDO_PHONE_ENTRY(Lib::FN, GETPHONEVERSION, 12, "FNPhoneSwVers Failed\n"),
    VARDO_PHONE_ENTRY(Lib::FN, READFAULTLOGDATA, 9, "ReadFaultLogData Failed\n"),
    VARDO_PHONE_ENTRY(Lib::FN, VALIDATEFAULTLOGDATA, 10, "ValidateFaultLogData Failed\n"),
};
#undef VARDO_PHONE_ENTRY

// Binds every entry of one library; each missing one is traced and fails the
// result, and the look-ups go on.
bool bind(HINSTANCE module, Lib lib, PhoneDllProcs& procs, WORD* version_out) {
  WORD version = phonedll::kDefaultInterfaceVersion;
  if (auto v = reinterpret_cast<phonedll::DllInterfaceVersion>(GetProcAddress(module, "DLLINTERFACEVERSION"))) {
    version = v();
  }
  *version_out = version;
  DebugTrace(lib == Lib::UI ? "UI DLL I/F Vers %d" : "FN DLL I/F Vers %d", version);
  // Version 35 still binds by name and 36 by ordinal; a library without DLLINTERFACEVERSION counts
  // as 30 and so binds by name.
  const bool by_ordinal = version >= phonedll::kBindByOrdinalFrom;
  bool all = true;
  for (const Entry& e : kEntries) {
    if (e.lib != lib) continue;
    void* address = GetProcAddress(module, by_ordinal ? MAKEINTRESOURCE(e.ordinal) : e.name);
    // A null address is stored too. On a rebind this clears an entry the new library lacks, where
    // the old library's address would otherwise remain.
    e.store(procs, address);
    if (!address) {
      DebugTrace("%s", e.failure);
      all = false;
    }
  }
  return all;
}

std::string load_string(HINSTANCE module, UINT id) {
  char text[256] = {};
  LoadString(module, id, text, sizeof text);
  return text;
}

}  // namespace

// The type must fit in 15 characters and the language in 2, the room in the members they are
// copied to. An object always results, even after a failed step, so callers must ask IsLoaded
// before using the entries.
C_PhoneInterface::C_PhoneInterface(const char* phone_type, const char* language, HINSTANCE resource_module)
    : resources_(resource_module), reader_(std::make_unique<C_IniReader>()) {
  lstrcpy(phone_type_, phone_type);
  lstrcpy(language_, language);
  DebugTrace("C_PhoneInterface Constructor :\n  Type is %s,\n  Language is %s\n", phone_type_, language_);

  const int fn_found = reader_->ReadFunctionality(phone_type_, fn_prefix_, sizeof fn_prefix_);
  DebugTrace("getFNDLLFileName() = %d\n", fn_found);
  if (fn_found != kFound) {
    app::ShowNumberedMessage(resources_, kMsgNoFunctionality, nullptr);
    return;
  }
  DebugTrace("FNModulePrefix is %s\n", fn_prefix_);
  // The functionality library has no language part: prefix "ABC" gives "ABC.DLL". If the name is
  // too long, fn_file_ is empty and the load below reports a missing file.
  FormName(fn_file_, fn_prefix_, "");
  DebugTrace("Load Functionality : %s\n", fn_file_);
  // No message here, because LoadLibraryFile has already shown one.
  if (!LoadLibraryFile(fn_file_, &fn_loader_)) return;
  fn_loaded_ = true;
  if (!GetFNProcAddresses()) {
    app::ShowNumberedMessage(resources_, kMsgFnEntryMissing, nullptr);
    return;
  }
  fn_bound_ = true;

  if (reader_->ReadUserInterface(phone_type_, ui_prefix_, sizeof ui_prefix_) != kFound) {
    app::ShowNumberedMessage(resources_, kMsgNoUserInterface, nullptr);
    return;
  }
  DebugTrace("UIModulePrefix is %s\n", ui_prefix_);
  // Prefix "ABC" with language "EN" gives "ABCEN.DLL".
  FormName(ui_file_, ui_prefix_, language_);
  DebugTrace("Load User Interface  : %s\n", ui_file_);
  if (!LoadLibraryFile(ui_file_, &ui_loader_)) return;
  ui_loaded_ = true;
  if (!GetUIProcAddresses()) {
    app::ShowNumberedMessage(resources_, kMsgUiEntryMissing, nullptr);
    return;
  }
  ui_bound_ = true;
  DebugTrace("C_PhoneInterface constructed\n");
}

C_PhoneInterface::~C_PhoneInterface() {
  DebugTrace("C_PhoneInterface Destructor\n");
  // The test is on the pointer and not on ui_bound_, so a library that was bound only in part
  // still gets its destroy call if that entry was found.
  if (procs_.DESTROYUIHANDLER) {
    DebugTrace("DestroyUI()\n");
    procs_.DESTROYUIHANDLER();
    DebugTrace("Done\n");
  }
  DebugTrace(" 1\n");
  if (procs_.DESTROYFNHANDLER) procs_.DESTROYFNHANDLER();
  DebugTrace(" 2\n");
  // The user-interface library imports from the functionality library: it goes first.
  ui_loader_.reset();
  DebugTrace(" 3\n");
  fn_loader_.reset();
  DebugTrace(" 4\n");
  reader_.reset();
  DebugTrace("End\n");
}

// With a two-letter language the prefix may have up to 73 characters: 73 + 2 + 4 makes 79 and
// leaves one byte for the terminator. On failure out is left empty.
bool C_PhoneInterface::FormName(char (&out)[80], const char* prefix, const char* language) {
  out[0] = '\0';
  const std::string name = std::string(prefix) + language + ".DLL";
  // A name that would reach 80 characters is not formed: the load then fails
  // as for a missing file.
  if (name.size() >= sizeof out) return false;
  lstrcpy(out, name.c_str());
  return true;
}

bool C_PhoneInterface::LoadLibraryFile(const char* file, std::unique_ptr<C_ModuleLoader>* loader) {
  // The loader stays local until the load has succeeded, so on failure the caller's pointer is
  // unchanged.
  auto l = std::make_unique<C_ModuleLoader>(file, nullptr);
  if (!l->IsLoaded()) {
    // An empty name means FormName refused it; the error is then set to file not found, whatever
    // the loader reports.
    last_load_error_ = file[0] ? l->GetErrorCode() : plat::mod::kLoadFileNotFound;
    ShowLoadError(file, last_load_error_);
    return false;
  }
  *loader = std::move(l);
  return true;
}

void C_PhoneInterface::ShowLoadError(const char* file, int error_class) {
  const std::string caption = load_string(resources_, kStringLoadErrorCaption);
  // The error class is an offset into the resource strings: class 2 reads string 1103.
  const std::string reason = load_string(resources_, kStringLoadErrorBase + static_cast<UINT>(error_class));
  const std::string text = std::string(file) + "\n" + reason;
  MessageBox(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
}

// Overwrites only the user-interface entries of the shared table, so it can run again after a
// language change while the functionality entries stay as they are.
bool C_PhoneInterface::GetUIProcAddresses() {
  DebugTrace("C_PhoneInterface::GetUIProcAddresses\n");
  if (!ui_loader_ || !ui_loader_->IsLoaded()) return false;
  const bool ok = bind(ui_loader_->GetModule(), Lib::UI, procs_, &ui_version_);
  DebugTrace("GetUIProcAddresses: return\n");
  return ok;
}

bool C_PhoneInterface::GetFNProcAddresses() {
  DebugTrace("C_PhoneInterface::GetFNProcAddresses\n");
  if (!fn_loader_ || !fn_loader_->IsLoaded()) return false;
  return bind(fn_loader_->GetModule(), Lib::FN, procs_, &fn_version_);
}

// The new library is loaded before the old one is given up, so a failed load leaves the present
// language working, and no message is shown. False also comes back when the new library loads but
// lacks an entry; the old one is then already replaced and IsLoaded turns false.
bool C_PhoneInterface::ChangeLanguage(const char* code) {
  char upper[3] = {};
  lstrcpy(upper, code);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!app::IsLanguageCode(code)) return false;
  char file[80];
  if (!FormName(file, ui_prefix_, upper)) return false;
  DebugTrace("ChangeLanguage opening %s\n", file);
  auto loader = std::make_unique<C_ModuleLoader>(file, nullptr);
  if (!loader->IsLoaded()) return false;
  lstrcpy(language_, upper);
  lstrcpy(ui_file_, file);
  // The assignment drops the old loader, while the table still holds that library's addresses. The
  // rebind has to follow before any user-interface entry is called.
  ui_loader_ = std::move(loader);
  ui_loaded_ = true;
  ui_bound_ = GetUIProcAddresses();
  return ui_bound_;
}

WORD C_PhoneInterface::GetMenuId() const { return procs_.REQUIREDMENUID ? procs_.REQUIREDMENUID() : 0; }

std::string C_PhoneInterface::GetHelpFileName() const { return std::string(ui_prefix_) + language_ + ".HLP"; }
