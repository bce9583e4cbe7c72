// KTX inside: the adapters that serve each bus type, and the loader they bind
// their drivers through.
#pragma once

#include <ktx/ktx.h>
#include <plat/types.h>

#include <cstring>

namespace ktx {

// What every bus adapter offers to the connection layer. Each answers a KTX
// status code (plain; the connection layer adds the bus type where due).
class Adapter {
 public:
  virtual ~Adapter() = default;
  virtual WORD open(KTX_CONNECTION& c) = 0;
  virtual WORD close(KTX_CONNECTION& c) = 0;
  // timeout_ms already converted from seconds where the caller gave seconds.
  virtual WORD registration(KTX_CONNECTION& c, WORD timeout_ms) = 0;
  virtual WORD send(KTX_CONNECTION& c, KTX_MESSAGE& m) = 0;
  // size: the record's room for data bytes.
  virtual WORD receive(KTX_CONNECTION& c, KTX_MESSAGE& m, WORD size) = 0;
  virtual WORD command(KTX_CONNECTION&, WORD) { return KTX_OK; }
  // Drops the driver library (the module's exit).
  virtual void unload() {}
};

// The adapter of a bus type, or nullptr when KTX has none for it.
Adapter* adapter_for(WORD bus_type);
// Tests put their own adapter in place of a bus type's (nullptr restores it).
void set_adapter(WORD bus_type, Adapter* adapter);

// The module functions the adapters and the spy slots load through.
struct Loader {
  HINSTANCE (*load)(LPCSTR file);  // a handle below 32 is a failure
  void (*free)(HINSTANCE module);
  void* (*proc)(HINSTANCE module, LPCSTR name);
};
const Loader& loader();
// Tests put their own loader in place of the platform's (nullptr restores it).
void set_loader(const Loader* l);

// Loads `file` and binds every name of `names` into the array of pointers at
// `entries`. False (nothing kept loaded) when the load or any entry fails.
bool load_and_bind(LPCSTR file, const char* const* names, int count, void** entries,
                   HINSTANCE* module);
template <class Entries, int N>
bool load_and_bind(LPCSTR file, const char* const (&names)[N], Entries& entries,
                   HINSTANCE* module) {
  static_assert(sizeof(Entries) == N * sizeof(void*));
  return load_and_bind(file, names, N, reinterpret_cast<void**>(&entries), module);
}
void free_module(HINSTANCE* module);

// The connection layer's state, reset by WEP and by tests.
void reset_state();
// WEP: frees the spy libraries and the driver libraries.
void shutdown();
// Drops every adapter's driver library, also those of open connections (tests).
void unload_all_adapters();

// Short-format code tables of the phone bus. -1: no row.
int target_byte_of(WORD code);
WORD target_code_of(BYTE byte);  // 8: none
int type_byte_of(WORD code);
WORD type_code_of(BYTE byte);    // 7: none

// Little-endian 16- and 32-bit fields in byte arrays.
inline void put_le32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}
inline DWORD conn_dword(const KTX_CONNECTION& c, int word) {
  return DWORD(c.word(word)) | DWORD(c.word(word + 1)) << 16;
}

// The extended header at bytes 18..25 from the message's words, and back.
// The length is data_len (the caller adds the two body bytes first).
void put_ext_header(KTX_MESSAGE& m, bool length_high_first);
void get_ext_header(KTX_MESSAGE& m, bool length_high_first);

// Waits on the process clock.
void wait_ms(DWORD ms);

}  // namespace ktx
