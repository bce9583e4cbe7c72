// The module table, shared by the loader and the resource functions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <plat/module.h>

namespace plat::mod::detail {

struct Loaded {
  HINSTANCE handle = nullptr;
  void* dl = nullptr;  // nullptr for the program
  std::string path;    // host path of the file
  const ModuleInfo* info = nullptr;
  int refs = 0;
  bool starting = false;        // its start-up has not finished yet
  std::vector<HINSTANCE> deps;  // modules of ours it links, one reference each
};

// nullptr means the program. Returns nullptr for an unknown handle.
Loaded* find(HINSTANCE h);
Loaded* program();
const std::vector<std::unique_ptr<Loaded>>& loaded();

// The description a shared object exports, when it is one of our modules.
const ModuleInfo* info_in(void* dl);
// Takes over one reference `dl` of an opened object: the handle, or an error
// code below 32. For a module that another links (`linked`), 0 when it links
// back to a module whose start-up is running.
std::uintptr_t attach(void* dl, const std::string& path, bool linked);
void release(Loaded* m);

}  // namespace plat::mod::detail
