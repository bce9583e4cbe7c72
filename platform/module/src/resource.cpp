// Look-ups in a module's built-in resources.
#include <plat/path.h>
#include <plat/resource.h>

#include <cstdlib>
#include <cstring>

namespace plat::res {
namespace {

const Table* table_of(HINSTANCE module) {
  const mod::ModuleInfo* info = mod::info_of(module);
  return info ? info->resources : nullptr;
}

// `name` is MAKEINTRESOURCE(n), "#n" or a name (compared without regard to case).
bool matches(const Id& id, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return id.number == static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  if (name[0] == '#') {
    char* end = nullptr;
    const long n = std::strtol(name + 1, &end, 10);
    return end != name + 1 && *end == '\0' && n >= 0 && id.number == n;
  }
  return id.name && plat::path::same_name(id.name, name);
}

template <class T>
const T* find_in(const T* items, WORD count, LPCSTR name) {
  if (!items || !name) return nullptr;
  for (WORD i = 0; i < count; ++i)
    if (matches(items[i].id, name)) return &items[i];
  return nullptr;
}

}  // namespace

const Dialog* find_dialog(HINSTANCE module, LPCSTR name) {
  const Table* t = table_of(module);
  return t ? find_in(t->dialogs, t->dialog_count, name) : nullptr;
}

const Menu* find_menu(HINSTANCE module, LPCSTR name) {
  const Table* t = table_of(module);
  return t ? find_in(t->menus, t->menu_count, name) : nullptr;
}

const AccelTable* find_accel(HINSTANCE module, LPCSTR name) {
  const Table* t = table_of(module);
  return t ? find_in(t->accels, t->accel_count, name) : nullptr;
}

const Blob* find_bitmap(HINSTANCE module, LPCSTR name) {
  const Table* t = table_of(module);
  return t ? find_in(t->bitmaps, t->bitmap_count, name) : nullptr;
}

const Blob* find_icon(HINSTANCE module, LPCSTR name) {
  const Table* t = table_of(module);
  return t ? find_in(t->icons, t->icon_count, name) : nullptr;
}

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
  const std::size_t n = len < static_cast<std::size_t>(size - 1) ? len : static_cast<std::size_t>(size - 1);
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
  return static_cast<int>(n);
}
