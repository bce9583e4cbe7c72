/*
 * Loads an instrument DLL, looks up its entry points by ordinal and forwards calls to them. The
 * constructor only loads; Bind must succeed before any forwarded call reaches the module. Until
 * then the forwarding methods do nothing or return 0, -1, false, null or an empty string.
 */
#include <gpibif/gpibif.h>

#include <app/trace.h>

#include <plat/module.h>

#include <cstdio>

namespace {

// Turns a null text from the module into an empty string, and copies the rest so that callers hold
// no pointer into the module.
std::string text_of(const char* p) { return p ? std::string(p) : std::string(); }

// The check that fails when the module lacks an entry, reported as the run
// time reports a failed assertion (the program goes on, unbound).
void report_bind_failure() {
  char text[96];
  std::snprintf(text, sizeof text, "Assertion failed: %s, file %s, line %d", "result == true", "GPIBIF", 555);
  std::fprintf(stderr, "%s\n", text);
  DebugTrace("%s", text);
}

}  // namespace

C_GpibModule::C_GpibModule(const char* name) {
  DebugTrace("LoadGpibModule\n");
  // The 32-byte buffer leaves room for a name of 23 characters; a null name gives GPIB.DLL.
  std::snprintf(file_name_, sizeof file_name_, "%s%s%s", "GPIB", name ? name : "", ".DLL");
  loader_ = std::make_unique<C_ModuleLoader>(file_name_, nullptr);
  if (loader_->IsLoaded()) {
    module_ = loader_->GetModule();
  } else {
    DebugTrace(" FAIL %s", loader_->GetErrorText());
  }
}

// Refresh runs code inside the module, so it has to come before the loader is released.
C_GpibModule::~C_GpibModule() {
  if (bound_) Refresh();
  loader_.reset();
}

int C_GpibModule::Bind() {
  if (bound_) return 1;
  if (!module_) return 0;
  // Looked up by name and not required: a module without it can still bind, and InterfaceVersion
  // then gives -1.
  version_ = reinterpret_cast<gpib::InterfaceVersionFn>(GetProcAddress(module_, "DLLINTERFACEVERSION"));
  Entries e;
  bool result = true;
  // The slot's own type decides the cast. After the first missing ordinal the remaining lookups
  // are skipped, so result stays false.
  auto find = [&](auto& slot, WORD ordinal) {
    if (!result) return;
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(GetProcAddress(module_, MAKEINTRESOURCE(ordinal)));
    result = slot != nullptr;
  };
  find(e.initialise, gpib::kInitialise);
  find(e.refresh, gpib::kRefresh);
  find(e.type_count, gpib::kTypeCount);
  find(e.type_name, gpib::kTypeName);
  find(e.type_index, gpib::kTypeIndex);
  find(e.create, gpib::kCreate);
  find(e.type_description, gpib::kTypeDescription);
  find(e.release, gpib::kRelease);
  find(e.set_address, gpib::kSetAddress);
  find(e.open, gpib::kOpen);
  find(e.self_test, gpib::kSelfTest);
  find(e.is_sub_unit, gpib::kIsSubUnit);
  find(e.companion, gpib::kCompanion);
  find(e.name, gpib::kName);
  if (!result) {
    report_bind_failure();
    return 0;
  }
  // Entries are collected in a local and stored only when all were found, so entries_ is never
  // half filled. Initialise runs once, before bound_ lets other calls through.
  entries_ = e;
  entries_.initialise(module_);
  bound_ = true;
  DebugTrace("GPIB Functions OK");
  return 1;
}

void C_GpibModule::Refresh() {
  if (bound_) entries_.refresh();
}

int C_GpibModule::TypeCount() { return bound_ ? entries_.type_count() : 0; }
std::string C_GpibModule::TypeName(int type) { return bound_ ? text_of(entries_.type_name(type)) : std::string(); }
// Unbound gives -1 because 0 could be taken for an index.
int C_GpibModule::TypeIndex(const std::string& name) { return bound_ ? entries_.type_index(name.c_str()) : -1; }
std::string C_GpibModule::TypeDescription(int type) {
  return bound_ ? text_of(entries_.type_description(type)) : std::string();
}
gpib::Handle C_GpibModule::Create(const std::string& name) {
  return bound_ ? entries_.create(name.c_str()) : nullptr;
}
// A null handle, which Create returns when unbound, is ignored here and never passed to the
// module.
void C_GpibModule::Release(gpib::Handle instrument) {
  if (bound_ && instrument) entries_.release(instrument);
}
void C_GpibModule::SetAddress(gpib::Handle instrument, int address) {
  if (bound_ && instrument) entries_.set_address(instrument, address);
}
int C_GpibModule::Open(gpib::Handle instrument) { return bound_ && instrument ? entries_.open(instrument) : 0; }
int C_GpibModule::SelfTest(gpib::Handle instrument) {
  return bound_ && instrument ? entries_.self_test(instrument) : 0;
}
// Any nonzero answer from the module counts as true.
bool C_GpibModule::IsSubUnit(gpib::Handle instrument) {
  return bound_ && instrument && entries_.is_sub_unit(instrument) != 0;
}
gpib::Handle C_GpibModule::Companion(gpib::Handle instrument) {
  return bound_ && instrument ? entries_.companion(instrument) : nullptr;
}
std::string C_GpibModule::Name(gpib::Handle instrument) {
  return bound_ && instrument ? text_of(entries_.name(instrument)) : std::string();
}
