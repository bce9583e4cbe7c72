// The station's buses in ktx.ini (".\ktx.ini" in the working directory):
// [PORTS] COM port = bus type, [PRIORITY] slot = "bus type,port,unit" in the
// order the station tries them, and ProductFound, the slot where the last
// scan found the phone. No state: every read goes to the file; the bus table
// is written on a document of the file, committed once, so that a table that
// cannot be written whole leaves the old one.
#pragma once

#include <plat/types.h>

#include <cstddef>

namespace plat {
class ProfileDocument;
}

class C_KtxIni {
 public:
  static constexpr const char* kFile = ".\\ktx.ini";

  int ReadPortBus(int port);
  BOOL WritePortBus(plat::ProfileDocument& doc, int port, int bus_type);

  // The slot's entry, at most 29 characters; empty when missing.
  void ReadPriorityEntry(int slot, char* out, std::size_t size);
  // The number before the first comma; 0 when the entry has no comma.
  int GetPriorityBus(int slot);
  // The number after the first comma; 0 when there is none.
  BYTE GetPriorityPort(int slot);
  // The number after the second comma; 0 when there is none.
  BYTE GetPriorityUnit(int slot);
  BOOL WritePriorityEntry(plat::ProfileDocument& doc, int slot, int bus_type, int port, int unit);

  // Deletes the whole [PRIORITY] and [PORTS] sections.
  BOOL ClearAll(plat::ProfileDocument& doc);
  // The slot -1 deletes the key.
  BOOL WriteProductFound(int slot);
  // -1 when missing.
  int ReadProductFound();
};
