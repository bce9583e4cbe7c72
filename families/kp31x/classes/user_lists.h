// The user settings' list records (caller groups, calendar items, mode
// names, speed dials, menu settings) and the list-settings file in which a
// technician keeps a customer's lists over a repair.
//
// The file: four sections (caller groups, calendar items, mode names, speed
// dials), each a 32-byte title padded with zero bytes, a 16-bit record count
// and the records, each beginning with its tag and its zero byte; numbers
// little-endian; texts as the phone delivered them.
#pragma once

#include "core/core.h"
#include "ddi/ddi.h"

#include <plat/fw.h>
#include <plat/types.h>

#include <memory>

inline namespace kp31x_cb1 {

struct KP31X_API C_GroupId {
  C_GroupId();
  BYTE m_nIndex = 0;
  char m_szName[256];  // phone codes
  BYTE m_nX = 0, m_nY = 0;
  WORD m_nLogoLength;
  BYTE m_abLogo[256];
};

struct KP31X_API C_Calendar {
  C_Calendar();
  DDI_CALENDAR_FIELDS m_Fields{};  // the thirteen item fields
  char m_szText[256];              // phone codes
  char m_szText2[33];
};

struct KP31X_API C_ModeName {
  C_ModeName();
  BYTE m_nMode = 0;
  char m_szName[33];  // phone codes
};

struct KP31X_API C_ScmSpeedDial {
  BYTE m_nKey = 0;       // 2..9
  BYTE m_nLocation = 0;  // the short code memory location of the key
  WORD m_nMemory = 0;    // 2800 the phone's memory, 2801 the SIM card
};

struct KP31X_API C_MenuSetting {
  BYTE m_nIndex = 0, m_nFirst = 0, m_nSecond = 0;
};

template <typename T>
using C_RecordList = plat::fw::List<std::unique_ptr<T>>;

}  // inline namespace kp31x_cb1

namespace kp31x::classes {

struct UserLists {
  C_RecordList<C_GroupId>& groups;
  C_RecordList<C_Calendar>& calendar;
  C_RecordList<C_ModeName>& modes;
  C_RecordList<C_ScmSpeedDial>& speed;
};

// Writes the four lists to a temporary file beside `dos_name` and renames
// it over the file only when all of it was written: a failed save leaves
// the earlier file as it was. True on success.
bool save_lists(const char* dos_name, const UserLists& lists);
// Empties the four lists, then reads the file's records into them up to the
// first short read, wrong title, wrong tag or caller group whose logo length
// exceeds the logo. True when all four sections were read.
bool load_lists(const char* dos_name, const UserLists& lists);

}  // namespace kp31x::classes
