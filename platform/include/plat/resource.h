// Resources built into a module: strings, menus, accelerators, dialog
// templates, bitmaps, icons and version information.
//
// A module's resources are written as resource scripts in the host's usual
// text form and compiled at build time (tools/vrc) into one plat::res::Table
// in the module. Texts are stored as ANSI (Windows-1252) bytes.
#pragma once

#include <plat/module.h>
#include <plat/types.h>

namespace plat::res {

// A resource is named by a number or by a text.
struct Id {
  int number;        // -1 when named by text
  const char* name;  // nullptr when numbered
};

struct String {
  WORD id;
  const char* text;
};

// Menu item flags (a subset of the host's MF_ values, same bits).
inline constexpr WORD kMenuGrayed = 0x0001;
inline constexpr WORD kMenuDisabled = 0x0002;
inline constexpr WORD kMenuChecked = 0x0008;
inline constexpr WORD kMenuPopup = 0x0010;
inline constexpr WORD kMenuBarBreak = 0x0020;
inline constexpr WORD kMenuBreak = 0x0040;
inline constexpr WORD kMenuSeparator = 0x0800;
inline constexpr WORD kMenuHelp = 0x4000;

struct MenuItem {
  const char* text;  // with '&' marking the mnemonic and "\t" before the shortcut text
  WORD id;           // command id (0 for popups and separators)
  WORD flags;
  const MenuItem* children;  // popup contents
  WORD child_count;
};

struct Menu {
  Id id;
  const MenuItem* items;
  WORD count;
};

// Accelerator flags (the host's FVIRTKEY, FSHIFT, FCONTROL, FALT).
inline constexpr BYTE kAccelVirtKey = 0x01;
inline constexpr BYTE kAccelShift = 0x04;
inline constexpr BYTE kAccelControl = 0x08;
inline constexpr BYTE kAccelAlt = 0x10;

struct Accel {
  BYTE flags;
  WORD key;  // a virtual-key code with kAccelVirtKey, else a character
  WORD cmd;
};

struct AccelTable {
  Id id;
  const Accel* entries;
  WORD count;
};

struct DialogItem {
  const char* class_name;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR" or a registered class
  WORD id;
  const char* text;  // for an icon or bitmap static: the resource name or "#number"
  DWORD style;       // evaluated: WS_CHILD | WS_VISIBLE, the statement's defaults, then the script's
  DWORD ex_style;
  short x, y, cx, cy;  // dialog units
};

struct Dialog {
  Id id;
  // STYLE as given (without one: WS_POPUP | WS_BORDER | WS_SYSMENU, and
  // WS_CAPTION with a caption); DS_SETFONT when a FONT is given.
  DWORD style;
  DWORD ex_style;
  short x, y, cx, cy;  // dialog units
  const char* caption;    // "" when the script gives none
  const char* font_name;  // nullptr: the system font (no FONT statement)
  WORD font_size;         // points
  const char* class_name;  // nullptr: the dialog class
  const char* menu;        // nullptr: none; else a name or "#n", as find_menu takes it
  const DialogItem* items;
  WORD count;
};

// Bitmaps and icons: the bytes of a .bmp or .ico file.
struct Blob {
  Id id;
  const BYTE* data;
  DWORD size;
};

struct VersionString {
  const char* key;    // "ProductName", "FileVersion", ...
  const char* value;
};

struct VersionBlock {
  DWORD translation;  // language * 65536 + code page, as "%08lx" names the block
  const VersionString* strings;
  WORD count;
};

struct Version {
  WORD file_version[4];
  WORD product_version[4];
  const DWORD* translations;  // as stored: language in the low word, code page in the high word
  WORD translation_count;
  const VersionBlock* blocks;
  WORD block_count;
};

struct Table {
  const String* strings;
  WORD string_count;
  const Menu* menus;
  WORD menu_count;
  const AccelTable* accels;
  WORD accel_count;
  const Dialog* dialogs;
  WORD dialog_count;
  const Blob* bitmaps;
  WORD bitmap_count;
  const Blob* icons;
  WORD icon_count;
  const Version* version;  // nullptr: none
};

// Look-ups in one module (nullptr when it has no such resource; module
// nullptr means the program). `name` is MAKEINTRESOURCE(n), "#n" for the
// number n, or a name compared without regard to case.
const Dialog* find_dialog(HINSTANCE module, LPCSTR name);
const Menu* find_menu(HINSTANCE module, LPCSTR name);
const AccelTable* find_accel(HINSTANCE module, LPCSTR name);
const Blob* find_bitmap(HINSTANCE module, LPCSTR name);
const Blob* find_icon(HINSTANCE module, LPCSTR name);
// The string `id` of the module's string table, or nullptr.
const char* find_string(HINSTANCE module, UINT id);

}  // namespace plat::res

// The host's resource functions, under their usual names.
// A missing string gives "" and 0; at most size-1 characters are copied.
int LoadString(HINSTANCE module, UINT id, LPSTR out, int size);

// Version information, for our modules only: `file` is a module name as
// LoadLibrary takes it ("KTX.DLL"), or a path into the program directory in
// either form (GetModuleFileName's result), or the program's own file. Any
// other file reports none (0, FALSE). A module that is not loaded is opened
// to read its table; its start-up does not run.
DWORD GetFileVersionInfoSize(LPCSTR file, DWORD* handle);
// Copies at most `size` bytes of the block; VerQueryValue never reads past them.
BOOL GetFileVersionInfo(LPCSTR file, DWORD handle, DWORD size, void* data);
// "\VarFileInfo\Translation": the translations (language in the low word,
// code page in the high word), *out_size in bytes.
// "\StringFileInfo\<8 hex digits>\<Key>": the value, *out_size its length
// with the terminator. Names compare without regard to case. FALSE (and
// *out = nullptr, *out_size = 0) when there is no such value.
BOOL VerQueryValue(const void* block, LPCSTR sub_block, void** out, UINT* out_size);
