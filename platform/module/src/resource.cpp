// Look-ups in a module's built-in resources.
#include <plat/path.h>
#include <plat/resource.h>

#include <cstdlib>
#include <cstring>

namespace plat::res {
namespace {

// Answers look-ups in the resource table that a module's description points to. The table is
// fetched anew from the handle on each call, and one kind's array is scanned from the front, so
// the first match wins. A module without a description, table or array of that kind gives a null
// result, which LoadString turns into an empty text.
const Table* table_of(HINSTANCE module) {
  const mod::ModuleInfo* info = mod::info_of(module);
  return info ? info->resources : nullptr;
}

// `name` is MAKEINTRESOURCE(n), "#n" or a name (compared without regard to case).
bool matches(const Id& id, LPCSTR name) {
  // Tested first, because a numeric id is carried in the pointer value itself and must not be
  // dereferenced.
  if (IS_INTRESOURCE(name)) return id.number == static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  if (name[0] == '#') {
    char* end = nullptr;
    const long n = std::strtol(name + 1, &end, 10);
    // The whole rest must be digits: "#1300" matches id 1300, while "#" and "#12x" match nothing.
    return end != name + 1 && *end == '\0' && n >= 0 && id.number == n;
  }
  return id.name && plat::path::same_name(id.name, name);
}

// The resource `name` of one kind (the table's array and count members).
template <class T>
const T* find_in(HINSTANCE module, LPCSTR name, const T* const Table::*items, WORD Table::*count) {
  const Table* t = table_of(module);
  if (!t || !(t->*items) || !name) return nullptr;
  for (WORD i = 0; i < t->*count; ++i)
    if (matches((t->*items)[i].id, name)) return &(t->*items)[i];
  return nullptr;
}

}  // namespace

const Dialog* find_dialog(HINSTANCE module, LPCSTR name) {
  return find_in(module, name, &Table::dialogs, &Table::dialog_count);
}
const Menu* find_menu(HINSTANCE module, LPCSTR name) { return find_in(module, name, &Table::menus, &Table::menu_count); }
const AccelTable* find_accel(HINSTANCE module, LPCSTR name) {
  return find_in(module, name, &Table::accels, &Table::accel_count);
}
const Blob* find_bitmap(HINSTANCE module, LPCSTR name) {
  return find_in(module, name, &Table::bitmaps, &Table::bitmap_count);
}
const Blob* find_icon(HINSTANCE module, LPCSTR name) { return find_in(module, name, &Table::icons, &Table::icon_count); }

const char* find_string(HINSTANCE module, UINT id) {
  const Table* t = table_of(module);
  if (!t || !t->strings || id > 0xFFFF) return nullptr;
  for (WORD i = 0; i < t->string_count; ++i)
    if (t->strings[i].id == id) return t->strings[i].text;
  return nullptr;
}

}  // namespace plat::res

int LoadString(HINSTANCE module, UINT id, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  const char* text = plat::res::find_string(module, id);
  const std::size_t len = text ? std::strlen(text) : 0;
  // One byte stays free for the terminator: a size of 10 takes at most 9 characters, a size of 1
  // none.
  const std::size_t n = len < static_cast<std::size_t>(size - 1) ? len : static_cast<std::size_t>(size - 1);
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
  return static_cast<int>(n);
}
