// The product profile of the KP270 phones: the options of the visibility
// table only, in the list, on the phone and in the product profile file.
#include "app.h"
#include "kp270_dialogs.h"
#include "kp270_texts.h"

#include "files/profile_file.h"

#include <plat/window.h>

#include <vector>

namespace {

constexpr UINT kTemplate = 303;
constexpr UINT kFirstLabel = 13037;
constexpr int kOptionList = 1002, kValueList = 1003;

}  // namespace

C_270ProductProfileDialog::C_270ProductProfileDialog(C_270PCIPPS& pps, HWND parent)
    : C_CoreProductProfileDialog(kTemplate, uicore::wrap(pps), parent), m_pps(pps),
      m_visibility(rp258en::kp270::kProfileVisibility) {}

std::string C_270ProductProfileDialog::Label(WORD option) { return GetUiApp()->LoadText(kFirstLabel + option); }

std::string C_270ProductProfileDialog::GetItemLine(WORD option) {
  return Label(option) + rp258en::kp270::profile_value_text(option, m_pps.GETVALUE(option));
}

WORD C_270ProductProfileDialog::SelectedOption() {
  return rp258en::kp270::option_of_line(m_visibility, static_cast<int>(SendDlgItemMessage(kOptionList, LB_GETCURSEL)));
}

void C_270ProductProfileDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    HWND list = GetDlgItem(kOptionList);
    const std::vector<WORD> options = rp258en::kp270::visible_options(m_visibility);
    if (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) {
      // Each line in its place; the selection stays where it was.
      const LRESULT selected = SendMessage(list, LB_GETCURSEL, 0, 0);
      for (std::size_t n = 0; n < options.size(); ++n) {
        const std::string line = GetItemLine(options[n]);
        SendMessage(list, LB_DELETESTRING, n, 0);
        SendMessage(list, LB_INSERTSTRING, n, reinterpret_cast<LPARAM>(line.c_str()));
      }
      SendMessage(list, LB_SETCURSEL, selected, 0);
    } else {
      for (WORD option : options) {
        const std::string line = GetItemLine(option);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      }
      SendMessage(list, LB_SETCURSEL, 0, 0);
    }
    // The values of the option selected, or of the first one.
    const WORD option = SelectedOption();
    HWND values = GetDlgItem(kValueList);
    SendMessage(values, CB_RESETCONTENT, 0, 0);
    for (WORD v = 0; v < m_pps.GETOPTIONCOUNT(option); ++v) {
      const std::string text = rp258en::kp270::profile_value_text(option, v);
      SendMessage(values, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    m_nOption = m_pps.GETVALUE(option);
  }
  C_CoreProductProfileDialog::DoDataExchange(dx);
  if (dx.Saving() && m_nOption >= 0) m_pps.SETVALUE(SelectedOption(), static_cast<WORD>(m_nOption));
}

BOOL C_270ProductProfileDialog::SaveFile(const std::string& path) {
  std::vector<std::string> labels;
  std::vector<WORD> values;
  for (WORD option : rp258en::kp270::visible_options(m_visibility)) {
    labels.push_back(Label(option));
    values.push_back(m_pps.GETVALUE(option));
  }
  return rq::files::save_profile_file(path, labels, values);
}

BOOL C_270ProductProfileDialog::LoadFile(const std::string& path) {
  const std::vector<WORD> options = rp258en::kp270::visible_options(m_visibility);
  std::vector<std::string> labels;
  std::vector<WORD> values;
  for (WORD option : options) {
    labels.push_back(Label(option));
    values.push_back(m_pps.GETVALUE(option));
  }
  // A missing key keeps its option's value and fails the load; so does a
  // value the option cannot take. The other options are still taken.
  bool ok = rq::files::load_profile_file(path, labels, values);
  for (std::size_t n = 0; n < options.size(); ++n) {
    if (values[n] >= m_pps.GETOPTIONCOUNT(options[n])) {
      ok = false;
    } else {
      m_pps.SETVALUE(options[n], values[n]);
    }
  }
  return ok;
}
