// The module table: loading, binding and freeing our modules.
//
// A module is one of our shared objects in the program directory; it is
// recognised by its vardo_module_info() symbol. Each module is opened with
// RTLD_NOW | RTLD_LOCAL and counted: loading it again returns the same handle,
// its start-up runs at the first load and its exit at the last free. A module
// that links others of ours (found through $ORIGIN) holds one reference on
// each of them, so their start-up runs before its own and their exit after.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <plat/module.h>
#include <plat/path.h>

#include "module_files.h"
#include "module_table.h"

namespace plat::mod {
namespace detail {
namespace {

HINSTANCE as_handle(std::uintptr_t v) { return reinterpret_cast<HINSTANCE>(v); }

struct Registry {
  std::vector<std::unique_ptr<Loaded>> modules;  // in load order; [0] is the program
  std::uintptr_t next_handle = 0x10000;
};

// Never destroyed: modules may still free libraries from their own destructors.
Registry& registry() {
  static Registry* r = [] {
    auto* reg = new Registry;
    auto program = std::make_unique<Loaded>();
    program->handle = as_handle(reg->next_handle);
    reg->next_handle += 0x10;
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    program->path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    program->refs = 1;
    reg->modules.push_back(std::move(program));
    return reg;
  }();
  return *r;
}

Loaded* by_dl(void* dl) {
  for (auto& m : registry().modules)
    if (m->dl == dl) return m.get();
  return nullptr;
}

std::vector<std::string> needed_names(void* dl) {
  std::vector<std::string> names;
  link_map* lm = nullptr;
  if (::dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm || !lm->l_ld) return names;
  const char* strtab = nullptr;
  for (const ElfW(Dyn)* d = lm->l_ld; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag != DT_STRTAB) continue;
    ElfW(Addr) p = d->d_un.d_ptr;
    // The run-time linker may or may not have relocated the entry in place.
    if (p < lm->l_addr) p += lm->l_addr;
    strtab = reinterpret_cast<const char*>(p);
  }
  if (!strtab) return names;
  for (const ElfW(Dyn)* d = lm->l_ld; d->d_tag != DT_NULL; ++d)
    if (d->d_tag == DT_NEEDED) names.emplace_back(strtab + d->d_un.d_val);
  return names;
}

std::string dir_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void release_deps(std::vector<HINSTANCE>& deps) {
  for (auto it = deps.rbegin(); it != deps.rend(); ++it)
    if (Loaded* d = find(*it)) release(d);
  deps.clear();
}

void erase(Loaded* m) {
  auto& mods = registry().modules;
  mods.erase(std::remove_if(mods.begin(), mods.end(), [m](const auto& p) { return p.get() == m; }),
             mods.end());
}

}  // namespace

Loaded* find(HINSTANCE h) {
  if (!h) return registry().modules.front().get();
  for (auto& m : registry().modules)
    if (m->handle == h) return m.get();
  return nullptr;
}

Loaded* program() { return registry().modules.front().get(); }

const std::vector<std::unique_ptr<Loaded>>& loaded() { return registry().modules; }

const ModuleInfo* info_in(void* dl) {
  void* sym = ::dlsym(dl, "vardo_module_info");
  if (!sym) return nullptr;
  // dlsym also searches what the object links: the symbol must be its own.
  link_map* own = nullptr;
  link_map* where = nullptr;
  Dl_info di;
  if (::dlinfo(dl, RTLD_DI_LINKMAP, &own) != 0 ||
      !::dladdr1(sym, &di, reinterpret_cast<void**>(&where), RTLD_DL_LINKMAP) || where != own)
    return nullptr;
  const ModuleInfo* info = reinterpret_cast<const ModuleInfo* (*)()>(sym)();
  if (!info || info->magic != kModuleMagic) return nullptr;
  return info;
}

std::uintptr_t attach(void* dl, const std::string& path, bool linked) {
  if (Loaded* m = by_dl(dl)) {
    ::dlclose(dl);  // the table holds its own reference
    if (linked && m->starting) return 0;  // links back to a module being started: no count
    ++m->refs;
    return reinterpret_cast<std::uintptr_t>(m->handle);
  }
  const ModuleInfo* info = info_in(dl);
  if (!info) {
    ::dlclose(dl);
    return kNotAModule;
  }
  auto& reg = registry();
  auto owned = std::make_unique<Loaded>();
  Loaded* m = owned.get();
  m->handle = as_handle(reg.next_handle);
  reg.next_handle += 0x10;
  m->dl = dl;
  m->path = path;
  m->info = info;
  m->refs = 1;
  m->starting = true;
  reg.modules.push_back(std::move(owned));

  // The modules it links start first; each keeps one reference for it.
  for (const std::string& name : needed_names(dl)) {
    const std::string dep_path = dir_of(path) + "/" + name;
    void* d = ::dlopen(dep_path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!d) continue;
    if (!by_dl(d) && !info_in(d)) {
      ::dlclose(d);  // a library, not one of our modules
      continue;
    }
    const std::uintptr_t r = attach(d, dep_path, true);
    if (r == 0) continue;
    if (r < 32) {
      release_deps(m->deps);
      erase(m);
      ::dlclose(dl);
      return r;
    }
    m->deps.push_back(as_handle(r));
  }

  if (info->init && !info->init(m->handle)) {
    release_deps(m->deps);
    erase(m);
    ::dlclose(dl);
    return kInitRefused;
  }
  m->starting = false;
  return reinterpret_cast<std::uintptr_t>(m->handle);
}

void release(Loaded* m) {
  if (m == program() || m->refs <= 0) return;
  if (--m->refs > 0) return;
  if (m->info && m->info->exit) m->info->exit();
  std::vector<HINSTANCE> deps = std::move(m->deps);
  void* dl = m->dl;
  erase(m);
  ::dlclose(dl);
  release_deps(deps);
}

}  // namespace detail

HINSTANCE register_program(const ModuleInfo* info) {
  detail::program()->info = info;
  return detail::program()->handle;
}

HINSTANCE program_instance() { return detail::program()->handle; }

const ModuleInfo* info_of(HINSTANCE module) {
  const detail::Loaded* m = detail::find(module);
  return m ? m->info : nullptr;
}

void unload_all() {
  // Newest first, as if each had been freed as often as it was loaded.
  for (;;) {
    const auto& mods = detail::loaded();
    if (mods.size() <= 1) break;
    detail::Loaded* m = mods.back().get();
    m->refs = 1;
    detail::release(m);
  }
  detail::Loaded* p = detail::program();
  if (p->info && p->info->exit && p->refs > 0) {
    p->refs = 0;
    p->info->exit();
  }
}

}  // namespace plat::mod

using plat::mod::detail::Loaded;

namespace plat::mod {

std::string find_module_file(LPCSTR name) {
  int error = 0;
  const std::string file = detail::host_module_name(name ? name : "", &error);
  if (file.empty()) return {};
  std::string path = detail::module_path(file);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return path;
}

}  // namespace plat::mod

HINSTANCE LoadLibrary(LPCSTR name) {
  namespace d = plat::mod::detail;
  int error = d::kFileNotFound;
  if (d::host_module_name(name ? name : "", &error).empty())
    return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(error));
  const std::string path = plat::mod::find_module_file(name);
  if (path.empty()) return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(d::kFileNotFound));
  void* dl = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(d::kNotAModule));
  return reinterpret_cast<HINSTANCE>(d::attach(dl, path, false));
}

void FreeLibrary(HINSTANCE module) {
  if (!module) return;
  if (Loaded* m = plat::mod::detail::find(module)) plat::mod::detail::release(m);
}

void* GetProcAddress(HINSTANCE module, LPCSTR name) {
  const Loaded* m = plat::mod::detail::find(module);
  if (!m || !m->info || !name || !m->info->exports) return nullptr;
  const bool by_ordinal = IS_INTRESOURCE(name);
  const auto ordinal = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
  if (by_ordinal && ordinal == 0) return nullptr;
  for (WORD i = 0; i < m->info->export_count; ++i) {
    const plat::mod::Export& e = m->info->exports[i];
    if (by_ordinal ? e.ordinal == ordinal
                   : (e.name && plat::path::same_name(e.name, name)))
      return e.address;
  }
  return nullptr;
}

HINSTANCE GetModuleHandle(LPCSTR name) {
  namespace d = plat::mod::detail;
  if (!name) return plat::mod::program_instance();
  int error = 0;
  const std::string file = d::host_module_name(name, &error);
  if (file.empty()) return nullptr;
  for (const auto& m : d::loaded()) {
    if (m.get() == d::program()) continue;
    const auto slash = m->path.rfind('/');
    if (plat::path::same_name(std::string_view(m->path).substr(slash + 1), file)) return m->handle;
  }
  return nullptr;
}

int GetModuleFileName(HINSTANCE module, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  const Loaded* m = plat::mod::detail::find(module);
  if (!m) return 0;
  const std::string dos = plat::mod::detail::to_dos(m->path);
  const int n = static_cast<int>(std::min<std::size_t>(dos.size(), static_cast<std::size_t>(size - 1)));
  std::memcpy(out, dos.data(), static_cast<std::size_t>(n));
  out[n] = '\0';
  return n;
}
