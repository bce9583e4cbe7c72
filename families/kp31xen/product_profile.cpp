/*
 * Shows eleven profile values as labelled lines, lets one be changed through a drop list, and
 * stores them in a settings file. The profile object holds the values; the dialog keeps just the
 * chosen line and option. A loading exchange rebuilds both lists from the object, and a saving one
 * writes the chosen option back to it. The file uses the visible labels as its keys, so the screen
 * texts and the file format depend on each other.
 */
#include "product_profile.h"

#include "info_forms.h"
#include "info_ids.h"

#include <uicore/app.h>
#include <uicore/ini_file.h>

#include <plat/profile.h>
#include <plat/window.h>

namespace {

constexpr WORD kItems = 11;
constexpr WORD kLcdContrast = 8;
constexpr const char* kSection = "ProductProfileSettings";

// The value texts of the items other than the LCD contrast (shown in decimal).
constexpr const char* kPreference[] = {"Not used", "Last preferred", "Second preferred", "Most preferred"};
// The texts of a two-valued item, for the values 0 and 1.
struct Pair {
  const char* off;
  const char* on;
};
// Items 3 to 10, the contrast's row unused.
constexpr Pair kPairs[] = {{"Not supported", "Supported"}, {"Not allowed", "Allowed"}, {"GSM", "Non GSM"},
                           {"Normal", "Loud"},             {"Not active", "Active"},   {"", ""},
                           {"V9", "V10"},                  {"Interrupts used", "Polling used"}};

}  // namespace

C_ProductProfileDialog::C_ProductProfileDialog(C_31XPCIPPS& profile, HWND parent)
    : C_CoreProductProfileDialog(IDD_PRODUCT_PROFILE, uicore::wrap(profile), parent),
      m_profile(profile),
      m_nFirstLabel(IDS_PROFILE_LABEL_FIRST) {}

BOOL C_ProductProfileDialog::OnInitDialog() {
  C_CoreProductProfileDialog::OnInitDialog();
  return TRUE;
}

// The label is also the item's key in SaveFile and LoadFile: if its text changes, files written
// earlier no longer match.
std::string C_ProductProfileDialog::Label(WORD item) { return GetUiApp()->LoadText(m_nFirstLabel + item); }

std::string C_ProductProfileDialog::GetOptionText(WORD item, DWORD value) {
  // Items 0 to 2 share the four preference texts; items from 3 on use the pair at item - 3. Item 9
  // with value 1 gives kPairs[6].on, "V10". A value outside the table gives an empty text instead
  // of reading past it.
  if (item < 3) return value < 4 ? kPreference[value] : "";
  if (item == kLcdContrast) return std::to_string(value);
  if (item < kItems && value < 2) return value ? kPairs[item - 3].on : kPairs[item - 3].off;
  return "";
}

std::string C_ProductProfileDialog::GetLineText(WORD item) {
  return Label(item) + GetOptionText(item, m_profile.GETVALUE(item));
}

void C_ProductProfileDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  HWND items = GetDlgItem(IDC_PROFILE_ITEMS);
  // The selection is read before the lines are filled again. With no line selected LB_GETCURSEL
  // gives -1, and the drop list below then shows the options of item 0.
  m_nItem = static_cast<int>(SendMessage(items, LB_GETCURSEL, 0, 0));
  if (!dx.Saving()) {
    kp31xen::fill_item_lines(items, kItems, [this](int i) { return GetLineText(static_cast<WORD>(i)); }, &m_nItem);
    HWND options = GetDlgItem(IDC_PROFILE_OPTIONS);
    SendMessage(options, CB_RESETCONTENT, 0, 0);
    const WORD item = static_cast<WORD>(m_nItem < 0 ? 0 : m_nItem);
    for (WORD v = 0; v < m_profile.GETOPTIONCOUNT(item); ++v) {
      // Options are added in the order of their values, so a position in the list serves directly
      // as the value, both for m_nOption here and for SETVALUE on saving.
      SendMessage(options, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetOptionText(item, v).c_str()));
    }
    m_nOption = static_cast<int>(m_profile.GETVALUE(item));
  }
  C_CoreProductProfileDialog::DoDataExchange(dx);
  // This comes after the base exchange so that the option it brings in is the one stored. Without
  // the tests, a -1 for "nothing chosen" would become 65535 in the cast to WORD.
  if (dx.Saving() && m_nItem >= 0 && m_nOption >= 0) {
    m_profile.SETVALUE(static_cast<WORD>(m_nItem), static_cast<DWORD>(m_nOption));
  }
}

BOOL C_ProductProfileDialog::SaveFile(const std::string& path) {
  // The file is replaced whole: nothing of an earlier one stays.
  plat::ProfileDocument file(path.c_str(), /*fresh=*/true);
  const LRESULT lines = SendDlgItemMessage(IDC_PROFILE_ITEMS, LB_GETCOUNT, 0, 0);
  // The count comes from the list, so the lines on show decide how many items are written. A
  // failed count is negative and writes none.
  for (WORD i = 0; i < lines; ++i) {
    file.set(kSection, Label(i).c_str(), long(static_cast<short>(m_profile.GETVALUE(i))));
  }
  return file.commit() ? TRUE : FALSE;
}

// A missing key leaves its item as it was; a value past its item's options
// (which its bits would cut to another value) refuses the whole file, and
// nothing of it is taken.
BOOL C_ProductProfileDialog::LoadFile(const std::string& path) {
  C_COREINIFILE file(path.c_str());
  short values[kItems];
  for (WORD i = 0; i < kItems; ++i) {
    // -1 stands for a missing key. Values are collected and checked first, before the second loop
    // changes the profile.
    values[i] = file.GETPROFILEINT(kSection, Label(i).c_str(), -1);
    if (values[i] != -1 && (values[i] < 0 || values[i] >= m_profile.GETOPTIONCOUNT(i))) return FALSE;
  }
  BOOL result = TRUE;
  for (WORD i = 0; i < kItems; ++i) {
    // FALSE therefore has two outcomes: after a bad value the profile is untouched, but after a
    // missing key the items that were present have been set.
    if (values[i] == -1) result = FALSE;
    else m_profile.SETVALUE(i, static_cast<DWORD>(values[i]));
  }
  return result;
}
