/*
 * Converts the bus table between numbers and the comma-separated text of ktx.ini. Reads go
 * straight to the file, while the table writers change the caller's document, so their changes are
 * not read back here until that document is committed. ProductFound is the exception and is
 * written directly. When a table is rebuilt, ClearAll has to come before the new entries, since it
 * removes both sections whole, ProductFound included.
 */
#include <app/ktx_ini.h>

#include <plat/profile.h>
#include <plat/text.h>

#include <cstdlib>
#include <cstring>

namespace {

// Just the low byte makes the key, so slot 256 reads key "0" and -1 reads "255"; three digits at
// most fit the buffer.
void slot_key(char (&key)[8], int n) { wsprintf(key, "%d", LOBYTE(static_cast<WORD>(n))); }

// The text after the n-th comma of a priority entry, or nullptr.
const char* after_comma(const char* entry, int n) {
  // With "3,1,7", n = 1 ends at "1,7", where atoi stops at the comma and gives 1; n = 2 ends at
  // "7".
  const char* p = entry;
  for (int i = 0; i < n; ++i) {
    p = std::strchr(p, ',');
    if (!p) return nullptr;
    ++p;
  }
  return p;
}

}  // namespace

int C_KtxIni::ReadPortBus(int port) {
  char key[8];
  slot_key(key, port);
  return static_cast<int>(GetPrivateProfileInt("PORTS", key, 0, kFile));
}

BOOL C_KtxIni::WritePortBus(plat::ProfileDocument& doc, int port, int bus_type) {
  char key[8];
  slot_key(key, port);
  char value[16];
  wsprintf(value, "%d", bus_type);
  return doc.set("PORTS", key, value);
}

void C_KtxIni::ReadPriorityEntry(int slot, char* out, std::size_t size) {
  char key[8];
  slot_key(key, slot);
  char value[30];
  GetPrivateProfileString("PRIORITY", key, "", value, sizeof value, kFile);
  lstrcpyn(out, value, static_cast<int>(size));
}

int C_KtxIni::GetPriorityBus(int slot) {
  char entry[30];
  ReadPriorityEntry(slot, entry, sizeof entry);
  // An entry "3" without a comma gives 0, not 3.
  return std::strchr(entry, ',') ? std::atoi(entry) : 0;
}

BYTE C_KtxIni::GetPriorityPort(int slot) {
  char entry[30];
  ReadPriorityEntry(slot, entry, sizeof entry);
  const char* p = after_comma(entry, 1);
  return p ? static_cast<BYTE>(std::atoi(p)) : 0;
}

BYTE C_KtxIni::GetPriorityUnit(int slot) {
  char entry[30];
  ReadPriorityEntry(slot, entry, sizeof entry);
  const char* p = after_comma(entry, 2);
  return p ? static_cast<BYTE>(std::atoi(p)) : 0;
}

BOOL C_KtxIni::WritePriorityEntry(plat::ProfileDocument& doc, int slot, int bus_type, int port, int unit) {
  char key[8];
  slot_key(key, slot);
  char value[32];
  // Port and unit are cut to a byte, as their readers do; the bus type keeps its full value.
  wsprintf(value, "%d,%d,%d", bus_type, LOBYTE(static_cast<WORD>(port)), LOBYTE(static_cast<WORD>(unit)));
  return doc.set("PRIORITY", key, value);
}

BOOL C_KtxIni::ClearAll(plat::ProfileDocument& doc) {
  // Both deletions run before the results are combined; a single && expression would skip [PORTS]
  // after a failure on [PRIORITY].
  const BOOL priority = doc.set("PRIORITY", nullptr, nullptr);
  const BOOL ports = doc.set("PORTS", nullptr, nullptr);
  return priority && ports;
}

BOOL C_KtxIni::WriteProductFound(int slot) {
  if (slot == -1) return WritePrivateProfileString("PRIORITY", "ProductFound", nullptr, kFile);
  char value[16];
  wsprintf(value, "%d", slot);
  return WritePrivateProfileString("PRIORITY", "ProductFound", value, kFile);
}

int C_KtxIni::ReadProductFound() {
  return static_cast<int>(GetPrivateProfileInt("PRIORITY", "ProductFound", -1, kFile));
}
