// Files written to the phone: the user-interface settings file, the
// graphic display message and the caller-group and operator logo files.
// Each is a text of hexadecimal fields at fixed character positions.
#include "pcic/pcic.h"

#include "ddi/ddi.h"
#include "proc/pci_status.h"

#include <plat/path.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace kp31x;

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The most logo bytes (with the name) one user-data request carries.
constexpr DWORD kMaxRequestData = 1024;

}  // namespace

int pcic_field_scan(const char* text, DWORD position, DWORD end, const char* format, WORD* value,
                    int* extra) {
  pci_clear();
  int width;
  bool separator;
  if (std::strcmp(format, "%02X%c") == 0) {
    width = 2;
    separator = true;
  } else if (std::strcmp(format, "%02X%n") == 0) {
    width = 2;
    separator = false;
  } else if (std::strcmp(format, "%04X%n") == 0) {
    width = 4;
    separator = false;
  } else {
    return 0;
  }
  auto at_end = [&](DWORD p) { return p >= end || text[p] == 0; };
  DWORD p = position;
  while (!at_end(p) && is_space(text[p])) ++p;
  if (at_end(p)) {
    if (!separator) *extra = 0;
    return -1;
  }
  int digits = 0;
  unsigned v = 0;
  for (; digits < width && !at_end(p) && hex_digit(text[p]) >= 0; ++digits, ++p)
    v = v * 16 + unsigned(hex_digit(text[p]));
  if (digits) *value = WORD(v);
  if (!separator) {
    *extra = digits;
    return digits ? 1 : 0;
  }
  if (!digits) return 0;
  if (at_end(p)) return 1;
  *extra = static_cast<unsigned char>(text[p]);
  return 2;
}

// ---------------------------------------------------------------------------
// User-interface settings

namespace {

// The file's text with each CR LF read as one LF, as a text-mode read
// gives it.
bool read_text_file(const char* name, std::string* out) {
  std::FILE* f = plat::path::fopen(name ? name : "", "rb");
  if (!f) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  std::fclose(f);
  std::string text;
  text.reserve(out->size());
  for (std::size_t i = 0; i < out->size(); ++i)
    if (!((*out)[i] == '\r' && i + 1 < out->size() && (*out)[i + 1] == '\n')) text += (*out)[i];
  *out = std::move(text);
  return true;
}

}  // namespace

WORD pcic_ui_settings_write(const char* file_name, BYTE* status, bool send) {
  pci_clear();
  std::string text;
  if (!read_text_file(file_name, &text))
    return pci_fail(PCI_GENERAL_ERROR, "pcic_ui_settings_write: 'Cannot open file!'");
  const DWORD end = DWORD(text.size());
  DWORD p = 0;
  WORD count = 0;
  int sep = 0;
  if (pcic_field_scan(text.c_str(), p, end, "%02X%c", &count, &sep) != 2)
    return pci_fail(PCI_GENERAL_ERROR, "pcic_ui_settings_write: 'file error!!!'");
  p += 3;
  // The whole file is read before the first setting goes out: a file that
  // turns out damaged changes nothing in the phone.
  struct Setting {
    BYTE a, b, value;
  };
  std::vector<Setting> settings;
  for (WORD i = 0; i < BYTE(count); ++i) {
    WORD field[3] = {};
    for (WORD& f : field) {
      if (pcic_field_scan(text.c_str(), p, end, "%02X%c", &f, &sep) != 2)
        return pci_fail(PCI_GENERAL_ERROR, "pcic_ui_settings_write: 'file error!!!'");
      p += 3;
    }
    settings.push_back({BYTE(field[0]), BYTE(field[1]), BYTE(field[2])});
  }
  if (!send) return PCI_OK;
  for (const Setting& setting : settings) {
    BYTE s = 0;
    if (WORD rc = ddi_ui_settings_set(setting.a, setting.b, setting.value, &s)) return pci_mapped(rc);
    if (status) *status = s;
    if (s != 1) return pci_fail(PCI_WRONG_RESPONSE, "pcic_ui_settings_write: 'status_field!= OK'");
  }
  return PCI_OK;
}

// ---------------------------------------------------------------------------
// Graphic display message: 504 fields, 48 x 84 pixels

WORD pcic_graph_disp_msg_write(const char* text, DWORD length, bool send) {
  pci_clear();
  constexpr int kBytes = 504;
  if (length < 1512) return pci_fail(PCI_INVALID_PARAMETER,
                                     "pcic_graph_disp_msg_write: 'picture too short!'");
  std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[kBytes]());
  if (!bytes) return pci_fail(PCI_GENERAL_ERROR, "pcic_graph_disp_msg_write: 'OUT OF MEMORY!!!'");
  DWORD p = 0;
  int i = 0, sep = 0;
  while (i < kBytes) {
    WORD value = 0;
    // A field past the text is the end of the text.
    const int rc = p < length ? pcic_field_scan(text, p, length, "%02X%c", &value, &sep) : -1;
    // Every field needs its digits; all but the last a comma or CR after them.
    const bool bad = i == kBytes - 1 ? rc < 1 : rc != 2 || (sep != ',' && sep != '\r');
    if (bad) {
      char message[PCI_LAST_ERROR_TEXT_MAX + 1];
      std::snprintf(message, sizeof message,
                    "pcic_graph_disp_msg_write: wrong file format! col=%u, ch=(%c), temp_status=%d",
                    unsigned(i), sep, rc);
      return pci_fail(PCI_INVALID_PARAMETER, message);
    }
    bytes[i] = BYTE(value);
    if (sep == '\r' || sep == '\n') p += 1;
    ++i;
    p += 3;
  }
  if (!send) return PCI_OK;
  BYTE status = 0;
  if (WORD rc = ddi_welcome_note_bitmap_store(bytes.get(), 48, 84, &status)) return pci_mapped(rc);
  if (status != 1) return pci_fail(PCI_GENERAL_ERROR, "pcic_graph_disp_msg_write: 'write failed'");
  return PCI_OK;
}

// ---------------------------------------------------------------------------
// Logo files

namespace {

// Reads the logo file's fields at fixed positions; any field it cannot
// read makes the whole file unreadable.
class LogoReader {
 public:
  LogoReader(const char* text, DWORD length, const char* fn) : text_(text), length_(length), fn_(fn) {}

  // A header field; false (with PCI_BAD_LENGTH stored) when it cannot be read.
  bool field(const char* format, DWORD advance, WORD* value) {
    int count = 0;
    if (pcic_field_scan(text_, p_, length_, format, value, &count) != 1) return fail();
    p_ += advance;
    return true;
  }
  // The name line: L characters and the line end; at most 10 are kept.
  bool name(WORD l, char* name11) {
    name11[0] = 0;
    if (l == 0) {
      p_ += 2;
      return true;
    }
    if (p_ > length_ || length_ - p_ < l) return fail();
    const std::size_t n = std::min<std::size_t>(l, 10);
    std::memcpy(name11, text_ + p_, n);
    name11[n] = 0;
    name11[strnlen(name11, n)] = 0;
    p_ += l + 2;
    return true;
  }
  // The W logo bytes; a text that ends first leaves the rest 0.
  bool data(WORD w, BYTE* out) {
    for (WORD j = 0; p_ < length_ && j < w; ++j) {
      WORD value = 0;
      int sep = 0;
      if (pcic_field_scan(text_, p_, length_, "%02X%c", &value, &sep) != 2) return fail();
      out[j] = BYTE(value);
      if (j == w - 1) p_ += 1;
      p_ += 3;
    }
    return true;
  }
  WORD rc() const { return rc_; }
  bool fail() {
    std::string t = std::string(fn_) + ": 'Data could not be read from file!'";
    rc_ = pci_fail(PCI_BAD_LENGTH, t.c_str());
    return false;
  }

 private:
  const char* text_;
  DWORD length_;
  const char* fn_;
  DWORD p_ = 0;
  WORD rc_ = 0;
};

// The reply of a logo request: 0, the mapped failure, or 130.
WORD logo_sent(const char* fn, WORD rc, BYTE status) {
  if (rc) return pci_mapped(rc);
  if (status != 1) return pci_fail(PCI_WRONG_RESPONSE,
                                   (std::string(fn) + ": 'status_field!= OK'").c_str());
  return PCI_OK;
}

// One logo of a file, read whole before anything of the file is sent.
struct Logo {
  WORD header[4] = {};  // the group, x and y, or the selector and the three code bytes
  char name[11] = {};
  WORD size = 0;
  std::vector<BYTE> data;  // never empty: a logo of no bytes has one unused
};

// The file's logo count, then each logo: its header fields by `read_header`
// (which gives the logo size W), then its W bytes. False, with the reader's
// status, at the first field that cannot be read.
template <typename ReadHeader>
bool read_logos(LogoReader& in, std::vector<Logo>* logos, ReadHeader read_header, WORD* rc) {
  WORD count = 0;
  if (!in.field("%02X%n", 4, &count)) return *rc = in.rc(), false;
  for (; count > 0; --count) {
    Logo logo;
    WORD w = 0;
    if (!read_header(logo, &w)) return *rc = in.rc(), false;
    // The name and the logo go into one request.
    if (DWORD(w) + std::strlen(logo.name) + 8 > kMaxRequestData) return in.fail(), *rc = in.rc(), false;
    logo.size = w;
    logo.data.assign(w ? w : 1, 0);
    if (!in.data(w, logo.data.data())) return *rc = in.rc(), false;
    logos->push_back(std::move(logo));
  }
  return true;
}

}  // namespace

WORD pcic_cli_logo_write(const char* text, DWORD length, bool send) {
  const char* fn = "pcic_cli_logo_write";
  pci_clear();
  LogoReader in(text, length, fn);
  std::vector<Logo> logos;
  WORD rc = 0;
  // Group, name length, name, x, y, logo size.
  const bool read = read_logos(in, &logos, [&in](Logo& logo, WORD* w) {
    WORD l = 0;
    return in.field("%02X%n", 4, &logo.header[0]) && in.field("%02X%n", 4, &l) && in.name(l, logo.name) &&
           in.field("%02X%n", 4, &logo.header[1]) && in.field("%02X%n", 4, &logo.header[2]) &&
           in.field("%04X%n", 6, w);
  }, &rc);
  if (!read) return rc;
  if (!send) return PCI_OK;
  for (Logo& logo : logos) {
    BYTE status = 0;
    const WORD sent = ddi_scm_cli_group_store(BYTE(logo.header[0]), logo.name, BYTE(logo.header[1]),
                                              BYTE(logo.header[2]), logo.size, logo.data.data(), &status);
    if (WORD r = logo_sent(fn, sent, status)) return r;
  }
  return PCI_OK;
}

WORD pcic_operator_logo_write(const char* text, DWORD length, bool send) {
  const char* fn = "pcic_operator_logo_write";
  pci_clear();
  LogoReader in(text, length, fn);
  std::vector<Logo> logos;
  WORD rc = 0;
  // Selector, the operator code's three digit pairs, logo size.
  const bool read = read_logos(in, &logos, [&in](Logo& logo, WORD* w) {
    return in.field("%02X%n", 4, &logo.header[0]) && in.field("%02X%n", 2, &logo.header[1]) &&
           in.field("%02X%n", 2, &logo.header[2]) && in.field("%02X%n", 4, &logo.header[3]) &&
           in.field("%04X%n", 6, w);
  }, &rc);
  if (!read) return rc;
  if (!send) return PCI_OK;
  for (Logo& logo : logos) {
    const BYTE code[3] = {BYTE(logo.header[1]), BYTE(logo.header[2]), BYTE(logo.header[3])};
    BYTE status = 0;
    const WORD sent = ddi_operator_logo_update(BYTE(logo.header[0]), code, logo.size, logo.data.data(), &status);
    if (WORD r = logo_sent(fn, sent, status)) return r;
  }
  return PCI_OK;
}
