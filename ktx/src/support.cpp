// Code tables of the short format, the extended header, the loader and waits.
#include "internal.h"

#include <plat/clock.h>
#include <plat/module.h>

namespace ktx {

namespace {

// Translates between KTX's words and the bytes of a frame, and gives the adapters their way to
// load drivers and to wait. The code tables are searched in both directions by two small
// templates, and the header functions are mirror images that differ only by the byte order of the
// length. Loading goes through g_loader, which points to the platform's functions until a test
// replaces it.
struct CodeRow {
  WORD code;
  BYTE byte;
};

// Forward lookups take the first row with the code, backward the first with the byte.
constexpr CodeRow kTargets[] = {{5, 0x01}, {1, 0x01}, {2, 0x01}, {3, 0x01}, {6, 0x00},
                                {7, 0x02}, {9, 0x90}, {4, 0xE8}, {4, 0xE9}, {10, 0x12}};
// No code or byte occurs twice here, so types translate both ways without loss, unlike the
// targets: code 1 becomes 0x01, which reads back as 5.
constexpr CodeRow kTypes[] = {{0, 0x1F}, {1, 0xC9}, {2, 0xC8}, {3, 0xE5},
                              {4, 0xE6}, {5, 0x39}, {6, 0xDC}};

template <size_t N>
int forward(const CodeRow (&rows)[N], WORD code) {
  for (const CodeRow& r : rows)
    if (r.code == code) return r.byte;
  // -1 lies outside the byte range, so it cannot be mistaken for the 0x00 that code 6 of kTargets
  // gives.
  return -1;
}
template <size_t N>
WORD backward(const CodeRow (&rows)[N], BYTE byte, WORD none) {
  for (const CodeRow& r : rows)
    if (r.byte == byte) return r.code;
  return none;
}

// The platform's module functions.
HINSTANCE plat_load(LPCSTR file) { return LoadLibrary(file); }
void plat_free(HINSTANCE m) { FreeLibrary(m); }
void* plat_proc(HINSTANCE m, LPCSTR name) { return GetProcAddress(m, name); }

const Loader kPlatformLoader{plat_load, plat_free, plat_proc};
const Loader* g_loader = &kPlatformLoader;

}  // namespace

int target_byte_of(WORD code) { return forward(kTargets, code); }
WORD target_code_of(BYTE byte) { return backward(kTargets, byte, 8); }
int type_byte_of(WORD code) { return forward(kTypes, code); }
WORD type_code_of(BYTE byte) { return backward(kTypes, byte, 7); }

void put_ext_header(KTX_MESSAGE& m, bool length_high_first) {
  BYTE* h = m.frame_hdr;
  h[0] = LOBYTE(m.frame_id);
  h[1] = LOBYTE(m.dest_dev);
  h[2] = LOBYTE(m.src_dev);
  h[3] = LOBYTE(m.msg_type);
  // A length of 0x0105 is written as 01 05 with the high byte first, and as 05 01 otherwise.
  h[4] = length_high_first ? HIBYTE(m.data_len) : LOBYTE(m.data_len);
  h[5] = length_high_first ? LOBYTE(m.data_len) : HIBYTE(m.data_len);
  h[6] = LOBYTE(m.extra_1);
  h[7] = LOBYTE(m.extra_2);
}

void get_ext_header(KTX_MESSAGE& m, bool length_high_first) {
  const BYTE* h = m.frame_hdr;
  m.frame_id = h[0];
  m.dest_dev = h[1];
  m.src_dev = h[2];
  m.msg_type = h[3];
  m.data_len = length_high_first ? MAKEWORD(h[5], h[4]) : MAKEWORD(h[4], h[5]);
  m.extra_1 = h[6];
  m.extra_2 = h[7];
}

const Loader& loader() { return *g_loader; }
void set_loader(const Loader* l) { g_loader = l ? l : &kPlatformLoader; }

bool load_and_bind(LPCSTR file, const char* const* names, int count, void** entries,
                   HINSTANCE* module) {
  *module = nullptr;
  HINSTANCE h = loader().load(file);
  if (IsLoadError(h)) return false;
  for (int i = 0; i < count; ++i) {
    entries[i] = loader().proc(h, names[i]);
    if (!entries[i]) {
      loader().free(h);
      // Entries bound before the missing one point into the library just freed, so the whole array
      // is cleared.
      for (int j = 0; j < count; ++j) entries[j] = nullptr;
      return false;
    }
  }
  *module = h;
  return true;
}

void free_module(HINSTANCE* module) {
  if (*module) loader().free(*module);
  *module = nullptr;
}

// The conversion comes before the multiplication, so the product is worked out in Micros and not
// in a DWORD.
void wait_ms(DWORD ms) { plat::clk::wait_us(plat::clk::Micros(ms) * 1000); }

}  // namespace ktx
