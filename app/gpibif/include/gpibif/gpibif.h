// The main program's binding of an instrument module, GPIB<language>.DLL.
// The module is loaded at construction and bound on first use; a module
// that lacks one of the entry points stays unbound for good.
#pragma once

#include <gpibif/gpib_entries.h>

#include <app/module_loader.h>

#include <memory>
#include <string>

class C_GpibModule {
 public:
  // Loads "GPIB" + name + ".DLL" (name: the language code).
  explicit C_GpibModule(const char* name);
  // Refreshes a bound module, then frees it.
  ~C_GpibModule();
  C_GpibModule(const C_GpibModule&) = delete;
  C_GpibModule& operator=(const C_GpibModule&) = delete;

  // 1 when bound (also when bound before), 0 when not loaded or an entry is missing.
  int Bind();
  bool IsBound() const { return bound_; }
  bool IsLoaded() const { return module_ != nullptr; }
  HINSTANCE GetModule() const { return module_; }
  const char* GetFileName() const { return file_name_; }
  // The module's interface version, or -1 when it gives none.
  int InterfaceVersion() const { return version_ ? version_() : -1; }

  // The entries; each needs a bound module (Bind first).
  void Refresh();
  int TypeCount();
  std::string TypeName(int type);
  int TypeIndex(const std::string& name);
  std::string TypeDescription(int type);
  gpib::Handle Create(const std::string& name);
  void Release(gpib::Handle instrument);
  void SetAddress(gpib::Handle instrument, int address);
  int Open(gpib::Handle instrument);
  int SelfTest(gpib::Handle instrument);
  bool IsSubUnit(gpib::Handle instrument);
  gpib::Handle Companion(gpib::Handle instrument);
  std::string Name(gpib::Handle instrument);

 private:
  struct Entries {
    gpib::InitialiseFn initialise = nullptr;
    gpib::RefreshFn refresh = nullptr;
    gpib::TypeCountFn type_count = nullptr;
    gpib::TypeNameFn type_name = nullptr;
    gpib::TypeIndexFn type_index = nullptr;
    gpib::CreateFn create = nullptr;
    gpib::TypeDescriptionFn type_description = nullptr;
    gpib::ReleaseFn release = nullptr;
    gpib::SetAddressFn set_address = nullptr;
    gpib::OpenFn open = nullptr;
    gpib::SelfTestFn self_test = nullptr;
    gpib::IsSubUnitFn is_sub_unit = nullptr;
    gpib::CompanionFn companion = nullptr;
    gpib::NameFn name = nullptr;
  };
  Entries entries_;
  gpib::InterfaceVersionFn version_ = nullptr;
  bool bound_ = false;
  char file_name_[32] = {};
  std::unique_ptr<C_ModuleLoader> loader_;
  HINSTANCE module_ = nullptr;
};
