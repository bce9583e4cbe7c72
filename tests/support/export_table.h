// A library's export table as its callers bind it: every entry by its name
// and by its ordinal is one and the same, no two entries share an address,
// and (where the table is the library's whole interface) no ordinal outside
// the table answers.
#pragma once

#include <gtest/gtest.h>
#include <plat/module.h>

#include <cstdint>
#include <set>
#include <vector>

namespace vardo_test {

struct ExportRow {
  WORD ordinal;
  const char* name;
};

// The entries of a functionality library's frame, first code base or second.
inline std::vector<ExportRow> fn_frame_exports() {
  return {{3, "CREATEFNHANDLER"},      {4, "DESTROYFNHANDLER"},      {5, "SETUIWINDOW"},
          {6, "READFNDLLDESCRIPTION"}, {7, "READFNDLLVERSION"},      {9, "READFAULTLOGDATA"},
          {10, "VALIDATEFAULTLOGDATA"}, {11, "PHONECHANGED"},         {12, "GETPHONEVERSION"}};
}

// A user-interface library's entries with the ordinals it gives them.
inline std::vector<ExportRow> ui_exports(WORD create, WORD destroy, WORD set_fn_window, WORD description,
                                         WORD version, WORD menu_id, WORD status, WORD cursor) {
  return {{create, "CREATEUIHANDLER"},       {destroy, "DESTROYUIHANDLER"}, {set_fn_window, "SETFNWINDOW"},
          {description, "READUIDLLDESCRIPTION"}, {version, "READUIDLLVERSION"}, {menu_id, "REQUIREDMENUID"},
          {status, "GETSTATUSMESSAGE"},      {cursor, "GETCURSORSTYLE"}};
}

// The same with an interface-version entry at `ordinal`.
inline std::vector<ExportRow> with_version(std::vector<ExportRow> rows, WORD ordinal) {
  rows.push_back({ordinal, "DLLINTERFACEVERSION"});
  return rows;
}

inline void expect_export_table(HINSTANCE module, const std::vector<ExportRow>& rows, const char* library,
                                bool whole = true) {
  ASSERT_GE(reinterpret_cast<std::uintptr_t>(module), 32u) << library;
  std::set<void*> seen;
  std::set<WORD> ordinals;
  for (const ExportRow& row : rows) {
    void* by_name = GetProcAddress(module, row.name);
    void* by_ordinal = GetProcAddress(module, MAKEINTRESOURCE(row.ordinal));
    EXPECT_NE(by_name, nullptr) << library << " " << row.name;
    EXPECT_EQ(by_ordinal, by_name) << library << " " << row.name << " @" << row.ordinal;
    EXPECT_TRUE(seen.insert(by_name).second) << library << " " << row.name << " shares its entry";
    ordinals.insert(row.ordinal);
  }
  if (!whole) return;
  for (WORD n = 1; n < 1024; ++n)
    if (!ordinals.count(n)) EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCE(n)), nullptr) << library << " @" << n;
}

}  // namespace vardo_test
