// GPIBEN: a stand-in instrument module (English). It knows three instrument
// types: a radio test set with its RF switch unit as companion, the switch
// unit itself (a sub-unit: it exists only beside its test set) and a power
// supply. There is no bus behind it: whether an instrument answers and
// whether its self test passes is read, at each call, from .\gpiben.ini:
//
//   [<instrument name>]
//   Open=1        ; 0: the instrument does not answer
//   SelfTest=1    ; 0: the self test fails
//
// Every call that acts on an instrument is also noted in a log that tests
// read through the named entry GPIBEN_LOG (and clear with GPIBEN_CLEARLOG).
#include <gpibif/gpib_entries.h>

#include <plat/module.h>
#include <plat/profile.h>

#include <cstring>
#include <string>

namespace {

struct Type {
  const char* name;
  const char* description;
  int companion;  // type index of the companion, -1 when none
  bool sub_unit;
};

const Type kTypes[] = {
    {"RTS 20", "Radio test set: RF generator and analyser for GSM and DCS phones", 1, false},
    {"RTS 20 SWITCH", "", -1, true},
    {"PSU 30", "Programmable power supply, 0 to 30 V, 3 A", -1, false},
};
constexpr int kTypeCountValue = static_cast<int>(sizeof kTypes / sizeof kTypes[0]);

struct Instrument {
  int type;
  int address = 0;
  Instrument* companion = nullptr;
};

std::string g_log;

void note(const std::string& line) { g_log += line + "\n"; }

int scripted(const Instrument* in, const char* key) {
  return static_cast<int>(GetPrivateProfileInt(kTypes[in->type].name, key, 1, ".\\gpiben.ini"));
}

Instrument* make(int type) {
  auto* in = new Instrument{type};
  if (kTypes[type].companion >= 0) in->companion = new Instrument{kTypes[type].companion};
  return in;
}

void initialise(HINSTANCE) { note("init"); }
void refresh() { note("refresh"); }
int type_count() { return kTypeCountValue; }
const char* type_name(int type) { return type >= 0 && type < kTypeCountValue ? kTypes[type].name : ""; }
int type_index(const char* name) {
  for (int i = 0; i < kTypeCountValue; ++i)
    if (name && std::strcmp(kTypes[i].name, name) == 0) return i;
  return -1;
}
const char* type_description(int type) {
  return type >= 0 && type < kTypeCountValue ? kTypes[type].description : "";
}
gpib::Handle create(const char* name) {
  const int type = type_index(name);
  return type < 0 ? nullptr : make(type);
}
void release(gpib::Handle h) {
  auto* in = static_cast<Instrument*>(h);
  if (!in) return;
  delete in->companion;
  delete in;
}
void set_address(gpib::Handle h, int address) {
  auto* in = static_cast<Instrument*>(h);
  in->address = address;
  note("address " + std::string(kTypes[in->type].name) + " " + std::to_string(address));
}
int open(gpib::Handle h) {
  auto* in = static_cast<Instrument*>(h);
  note("open " + std::string(kTypes[in->type].name));
  return scripted(in, "Open") ? 1 : 0;
}
[[maybe_unused]] int self_test(gpib::Handle h) {
  auto* in = static_cast<Instrument*>(h);
  note("selftest " + std::string(kTypes[in->type].name));
  return scripted(in, "SelfTest");
}
int is_sub_unit(gpib::Handle h) { return kTypes[static_cast<Instrument*>(h)->type].sub_unit ? 1 : 0; }
gpib::Handle companion(gpib::Handle h) { return static_cast<Instrument*>(h)->companion; }
const char* name(gpib::Handle h) { return kTypes[static_cast<Instrument*>(h)->type].name; }
[[maybe_unused]] int interface_version() { return 0x0100; }
const char* log_text() { return g_log.c_str(); }
void clear_log() { g_log.clear(); }

void* fn(auto f) { return reinterpret_cast<void*>(f); }

const plat::mod::Export kExports[] = {
    {gpib::kInitialise, "GPIBINITIALISE", fn(initialise)},
    {gpib::kRefresh, "GPIBREFRESH", fn(refresh)},
    {gpib::kTypeCount, "GPIBTYPECOUNT", fn(type_count)},
    {gpib::kTypeName, "GPIBTYPENAME", fn(type_name)},
    {gpib::kTypeIndex, "GPIBTYPEINDEX", fn(type_index)},
    {gpib::kTypeDescription, "GPIBTYPEDESCRIPTION", fn(type_description)},
    {gpib::kCreate, "GPIBCREATE", fn(create)},
    {gpib::kRelease, "GPIBRELEASE", fn(release)},
    {gpib::kSetAddress, "GPIBSETADDRESS", fn(set_address)},
    {gpib::kOpen, "GPIBOPEN", fn(open)},
#ifndef GPIBEN_WITHOUT_SELF_TEST
    {gpib::kSelfTest, "GPIBSELFTEST", fn(self_test)},
#endif
    {gpib::kIsSubUnit, "GPIBISSUBUNIT", fn(is_sub_unit)},
    {gpib::kCompanion, "GPIBCOMPANION", fn(companion)},
    {gpib::kName, "GPIBNAME", fn(name)},
#ifndef GPIBEN_WITHOUT_VERSION
    {0, "DLLINTERFACEVERSION", fn(interface_version)},
#endif
    {0, "GPIBEN_LOG", fn(log_text)},
    {0, "GPIBEN_CLEARLOG", fn(clear_log)},
};

}  // namespace

VARDO_MODULE(kExports, nullptr, nullptr)
