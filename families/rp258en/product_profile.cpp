/*
 * Shows the product profile as a list of options with their values, lets the user change the
 * selected one, and saves or loads the profile as a file. List lines and option numbers are
 * separate: m_options gives the options in line order, while m_labels is indexed by option number.
 * A loading pass fills the list and the value box from the PPS object, and a saving pass stores
 * the chosen value there. The KP270 dialog reuses all this with a shorter option list and its own
 * line mapping.
 */
#include "product_profile.h"

#include "app.h"
#include "product_profile_file.h"
#include "resource.h"

#include "kp270_texts.h"

#include <uicore/app.h>
#include <uicore/ids.h>

#include <plat/window.h>

namespace {

constexpr UINT kTemplate = 303;
constexpr int kIdOptions = 1002, kIdValues = 1003;

// Every option in numeric order, so in the full dialog a line and its option have the same number.
std::vector<WORD> all_options() {
  std::vector<WORD> options;
  for (WORD i = 0; i < rp258en::kProfileOptions; ++i) options.push_back(i);
  return options;
}

}  // namespace

C_WProductProfileDialog::C_WProductProfileDialog(C_WPCIPPS& pps, HWND parent)
    : C_WProductProfileDialog(pps, parent, all_options()) {}

C_WProductProfileDialog::C_WProductProfileDialog(C_WPCIPPS& pps, HWND parent, std::vector<WORD> options)
    : C_CoreProductProfileDialog(kTemplate, uicore::wrap(pps), parent), m_pps(pps), m_options(std::move(options)) {
  // Labels are loaded for all options, even those not listed, because GetItemLine looks them up by
  // option number.
  for (WORD i = 0; i < rp258en::kProfileOptions; ++i)
    m_labels.push_back(GetUiApp()->LoadText(rp258en::kProfileFirstLabel + i));
}

std::string C_WProductProfileDialog::GetValueText(WORD option, WORD value) const {
  return rp258en::profile_value_text(option, value);
}

std::string C_WProductProfileDialog::GetItemLine(WORD option) {
  const std::string label = option < m_labels.size() ? m_labels[option] : std::string();
  return label + GetValueText(option, m_pps.GETVALUE(option));
}

// Gives -1 for a line outside the list, which includes the -1 that LB_GETCURSEL returns when
// nothing is selected.
int C_WProductProfileDialog::OptionOfLine(int line) const {
  return line >= 0 && std::size_t(line) < m_options.size() ? m_options[line] : -1;
}

// Must map lines with the same table that the constructor gives to visible_options, or a line
// would change a different option from the one it shows.
int C_270ProductProfileDialog::OptionOfLine(int line) const {
  return rp258en::kp270::option_of_line(rp258en::kp270::kProfileVisibility, line);
}

void C_WProductProfileDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  HWND list = GetDlgItem(kIdOptions);
  // Read before the lines are replaced: deleting the selected line drops the selection, which
  // LB_SETCURSEL restores afterwards.
  int line = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  if (!dx.Saving()) {
    const auto lines = static_cast<std::size_t>(SendMessage(list, LB_GETCOUNT, 0, 0));
    if (lines > 0) {
      for (std::size_t i = 0; i < lines && i < m_options.size(); ++i) {
        const std::string text = GetItemLine(m_options[i]);
        SendMessage(list, LB_DELETESTRING, i, 0);
        SendMessage(list, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(text.c_str()));
      }
    } else {
      for (WORD option : m_options)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetItemLine(option).c_str()));
      // A list just filled has no selection yet, so the starting line is asked for here.
      line = FirstSelection();
    }
    SendMessage(list, LB_SETCURSEL, line, 0);
    HWND values = GetDlgItem(kIdValues);
    SendMessage(values, CB_RESETCONTENT, 0, 0);
    if (const int option = OptionOfLine(line); option >= 0) {
      // Values are added from 0 upwards, so a position in the box is the value itself and
      // m_nOption serves as both.
      for (WORD v = 0; v < m_pps.GETOPTIONCOUNT(WORD(option)); ++v)
        SendMessage(values, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetValueText(WORD(option), v).c_str()));
      m_nOption = m_pps.GETVALUE(WORD(option));
    }
  }
  C_CoreProductProfileDialog::DoDataExchange(dx);
  if (dx.Saving()) {
    // Nothing is stored without a selected option or with a negative m_nOption, which would turn
    // into a large WORD.
    if (const int option = OptionOfLine(line); option >= 0 && m_nOption >= 0)
      m_pps.SETVALUE(WORD(option), WORD(m_nOption));
  }
}

BOOL C_WProductProfileDialog::SaveFile(const std::string& path) {
  // A file that could not be written is told by the Save File button.
  return rp258en::save_pps(path, m_pps, m_options, m_labels) ? TRUE : FALSE;
}

BOOL C_WProductProfileDialog::LoadFile(const std::string& path) {
  const rp258en::PpsLoaded loaded = rp258en::load_pps(path, m_pps, m_options, m_labels);
  // What was valid is taken even when the rest is not, and OK writes it.
  if (loaded.any) SetModified(1);
  // FALSE does not mean that nothing changed: some options may have been taken over already.
  return loaded.all;
}

C_270ProductProfileDialog::C_270ProductProfileDialog(C_270PCIPPS& pps, HWND parent)
    : C_WProductProfileDialog(pps, parent, rp258en::kp270::visible_options(rp258en::kp270::kProfileVisibility)) {}

namespace rp258en {

void add_product_profile_command(C_WUiDllWin& window) {
  window.OnCommand(ID_PRODUCT_PROFILE, [] {
    // The class set is checked when the command arrives, not when it is registered. Each control
    // object is declared before its dialog and outlives the modal run that works on it.
    if (class_set() == ClassSet::Kp270) {
      C_270PCIPPS pps;
      C_270ProductProfileDialog(pps, nullptr).DoModal();
    } else {
      C_WPCIPPS pps;
      C_WProductProfileDialog(pps, nullptr).DoModal();
    }
  });
}

}  // namespace rp258en
