// The PPM file reader.
#include <kp31x/ppm.h>

#include "proc/pci_identity.h"

#include <plat/path.h>

#include <algorithm>
#include <cstring>

namespace {

// A file that ends, or fails, in the middle of what is asked for.
struct FileError {};

void read_exactly(std::FILE* f, BYTE* to, long n) {
  if (n > 0 && std::fread(to, 1, std::size_t(n), f) != std::size_t(n)) throw FileError{};
}

void skip(std::FILE* f, long n) {
  // Skipped data must be there: a seek alone would pass the end silently.
  BYTE sink[512];
  while (n > 0) {
    const long k = std::min<long>(n, sizeof sink);
    read_exactly(f, sink, k);
    n -= k;
  }
}

DWORD be32(const BYTE* b) { return DWORD(b[0]) << 24 | DWORD(b[1]) << 16 | DWORD(b[2]) << 8 | b[3]; }

constexpr long kEntryHeader = 20;

}  // namespace

inline namespace kp31x_cb1 {

C_31XPCIPPM::C_31XPCIPPM() : entries(new std::vector<std::unique_ptr<C_PPMENTRY>>) {}

C_31XPCIPPM::~C_31XPCIPPM() { delete entries; }

BOOL C_31XPCIPPM::GETDATAFROMPHONE() {
  const WORD rc = pci_info_read(2100, phone_version, 200);
  if (rc) phone_version[0] = 0;
  SETSTATUS(rc);
  return ISSTATUSOK();
}

void C_31XPCIPPM::SETFILENAME(const char* name) {
  std::snprintf(file_name, sizeof file_name, "%s", name ? name : "");
}

// Serves `count` bytes of the stream (into `buffer`, or skipped when it is
// null), reading the next block header at each block end.
long C_31XPCIPPM::step(std::FILE* file, BYTE* buffer, long count) {
  while (true) {
    const long left = block_start + block_length - position;
    const long n = std::min(count, left);
    if (buffer) {
      read_exactly(file, buffer, n);
      buffer += n;
    } else {
      skip(file, n);
    }
    position += n;
    count -= n;
    if (position < block_start + block_length) return position;
    // At a block end: the next block becomes current.
    BYTE header[9];
    if (count == 0) {
      // A request ending exactly at a block end still reads the next header;
      // the end of the file there is no error.
      const std::size_t got = std::fread(header, 1, sizeof header, file);
      if (got == 0 && std::feof(file)) return position;
      if (got != sizeof header) throw FileError{};
    } else {
      read_exactly(file, header, sizeof header);
    }
    block_start = position;
    block_length = long(header[5]) << 16 | long(header[6]) << 8 | header[7];
    if (count == 0) return position;
  }
}

long C_31XPCIPPM::SAFEREAD(std::FILE* file, void* buffer, long count) {
  try {
    return step(file, static_cast<BYTE*>(buffer), count);
  } catch (const FileError&) {
    return position = -1;
  }
}

long C_31XPCIPPM::SAFESEEK(std::FILE* file, long offset) {
  try {
    return step(file, nullptr, offset);
  } catch (const FileError&) {
    return position = -1;
  }
}

BOOL C_31XPCIPPM::LOADDATAFROMFILE(const char* name) {
  SETFILENAME(name);
  entries->clear();
  std::FILE* f = plat::path::fopen(file_name, "rb");
  if (!f) return 0;
  block_start = block_length = position = 0;
  BYTE header[44];
  if (SAFEREAD(f, header, sizeof header) < 0 || std::memcmp(header, "PPM\0", 4) != 0) {
    std::fclose(f);
    return 0;
  }
  std::memcpy(description, header + 4, 36);
  description[35] = 0;
  std::memcpy(version, header + 40, 4);
  version[3] = 0;
  while (true) {
    BYTE e[kEntryHeader];
    const long before = position;
    if (SAFEREAD(f, e, kEntryHeader) < 0 || position - before < kEntryHeader) break;
    auto entry = std::make_unique<C_PPMENTRY>();
    entry->start = be32(e);
    entry->length = be32(e + 4);
    std::memcpy(entry->text, e + 8, 4);
    std::memcpy(entry->name, e + 12, 8);
    if (std::strcmp(entry->name, "DUMFILE") == 0) break;
    // An entry shorter than its own header is a damaged file.
    if (entry->length < DWORD(kEntryHeader)) break;
    const DWORD data = entry->length - kEntryHeader;
    entries->push_back(std::move(entry));
    if (data > 0x7FFFFFFF || SAFESEEK(f, long(data)) < 0) break;
  }
  std::fclose(f);
  return 1;
}

}  // inline namespace kp31x_cb1
