// The RF object's state: shown in the Quick Info window, set in Quick
// Testing, with Quick Testing's defaults kept per phone type in VARDO.INI.
#include "quick_testing.h"

#include "app.h"
#include "files/defaults.h"
#include "frame.h"
#include "kp270_dialogs.h"
#include "quick_lines.h"
#include "quick_testing_ids.h"
#include "resource.h"

#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <string_view>
#include <vector>

namespace {

void check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The frequency of a channel on the unit that is active now.
double frequency(C_WPCIRF& rf, bool tx, WORD channel) {
  return tx ? rf.GETTXFREQUENCY(channel) : rf.GETRXFREQUENCY(channel);
}

}  // namespace

// ---- Quick Info ----

C_WQuickInfoDialog::C_WQuickInfoDialog(C_WPCIRF& rf, HWND parent, rp258en::RfProject project)
    : C_CoreQuickInfoDialog(parent, IDD_QUICK_INFO), m_rf(rf), m_project(project) {}

std::string C_WQuickInfoDialog::GetTitle() { return "InfoWindow"; }

void C_WQuickInfoDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  // Only loading builds the list, and it is built afresh each time, so running this exchange again
  // also switches the view and the caption when the phone has entered or left local mode.
  if (!dx.Saving()) {
    C_270PCIMAIN& main = rp258en::app().Main();
    std::vector<rp258en::InfoLine> lines;
    if (main.ISLOCALMODE()) {
      SetWindowText(hwnd_, "RF Information");
      const bool tx = m_rf.ISTX() != 0;
      const WORD cont = m_rf.GETCONTMODECHANNEL(), channel = m_rf.GETCHANNEL(), mon = m_rf.GETMONITORINGCHANNEL();
      std::optional<WORD> base;
      if (m_project.base_level) base = m_rf.GETTXPOWERLEVELBASE();
      std::optional<short> afc;
      if (m_project.afc) afc = m_rf.GETAFCVALUE();
      lines = rp258en::rf_information_lines({tx, m_rf.GETTXPOWERLEVEL(), base, m_rf.GETTXPOWERLEVELTEST(),
                                             m_rf.ISCONTMODE() != 0, m_rf.GETTXDATATYPE(), cont, channel, mon,
                                             frequency(m_rf, tx, cont), frequency(m_rf, tx, channel),
                                             frequency(m_rf, tx, mon), static_cast<short>(m_rf.GETAGCDBVALUE()),
                                             afc});
    } else {
      SetWindowText(hwnd_, "Quick Info");
      lines = rp258en::quick_info_lines(main.GETPHONEVERSION(), main.GETSERIALNUMBER(), main.GETCELLULARTYPE());
    }
    HWND list = GetDlgItem(IDC_QI_LIST);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const rp258en::InfoLine& line : lines) {
      const LRESULT index = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.text.c_str()));
      if (line.marked) SendMessage(list, LB_SETSEL, TRUE, index);
    }
  }
  C_CoreQuickInfoDialog::DoDataExchange(dx);
}

void C_WUiDllWin::ShowQuickInfo() {
  C_WPCIRF& rf = RfObject();
  // One window at a time: a second call keeps the open one and does not refresh it. RfObject() has
  // already run by then.
  if (m_pQuickInfo) return;
  C_WQuickInfoDialog* info = nullptr;
  // The object's real class picks the window; anything but a KP270 object gets the general window
  // with its default project, which has an AFC and a base level.
  if (auto* kp270 = dynamic_cast<C_270PCIRF*>(&rf)) {
    info = new C_270QuickInfoDialog(*kp270, nullptr);
  } else {
    info = new C_WQuickInfoDialog(rf, nullptr);
  }
  m_pQuickInfo = info;
  info->SetOwnerSlot(QuickInfoSlot());
  // The template is not visible by itself: the window shows once made.
  info->CreateModeless();
  ShowWindow(info->GetHandle(), SW_SHOW);
}

// ---- Quick Testing ----

C_WQuickTestingDialog::C_WQuickTestingDialog(C_WPCIRF& rf, HWND parent, rp258en::RfProject project)
    : C_CoreQuickTestingDialog(IDD_QUICK_TESTING, uicore::wrap(rf), parent), m_rf(rf), m_project(project) {
  m_bLocalModeNeeded = 1;
}

// The index is a row of the power list, not a level. PassToRf makes the same conversion, so the
// text shown and the level set agree.
std::string C_WQuickTestingDialog::GetLevelText(WORD index) {
  return rp258en::power_level_text(m_rf.CONVERTINDEXTOTXPOWERLEVEL(index), m_rf.GETTXPOWERLEVELBASE(),
                                   m_rf.GETTXPOWERLEVELTEST());
}

BOOL C_WQuickTestingDialog::OnInitDialog() {
  // The data types stand in the list as the template's data gives them.
  for (const char* type : {"Rand", "Cont0", "Cont1"})
    SendDlgItemMessage(IDC_QT_DATA_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
  // Not the base's start: the stored defaults are not loaded here.
  C_CorePciBaseDialog::OnInitDialog();
  // The one template holds the AFC edit and its label for every project, so they are hidden here
  // rather than left out; the exchange skips the edit too.
  if (!m_project.afc) {
    ShowWindow(GetDlgItem(IDC_QT_AFC), SW_HIDE);
    ShowWindow(GetDlgItem(IDC_QT_AFC_LABEL), SW_HIDE);
  }
  for (int id : {IDC_QT_MON_FREQ, IDC_QT_CHANNEL_FREQ, IDC_QT_CONT_FREQ, IDC_QT_POWER_LEVEL, IDC_QT_DATA_TYPE,
                 IDC_QT_CHANNEL, IDC_QT_MON_CHANNEL, IDC_QT_CONT_CHANNEL, IDC_QT_AGC})
    UseFixedFont(id);
  if (m_project.afc) UseFixedFont(IDC_QT_AFC);
  // The dialog opens on the base level; the phone hears of it on Apply.
  m_rf.SETTXPOWERLEVEL(m_rf.GETTXPOWERLEVELBASE());
  // Loading runs through LoadFromRf, which reads the level back from m_rf, so the base level has
  // to be set before this.
  UpdateData(false);
  return TRUE;
}

void C_WQuickTestingDialog::OnDestroy() {
  C_CorePciBaseDialog::OnDestroy();
  // The helper gets one function to ask whether TX is on and one to turn it off; both use m_rf,
  // which must therefore still exist when the dialog is destroyed.
  LeaveReceiving([this] { return m_rf.ISTX() != 0; }, [this] { m_rf.SETTX(0); });
}

// Fills the members from the RF object; the exchange then moves them into the controls. The level
// texts come through the virtual GetLevelText, so a derived dialog can name the levels in its own
// way.
void C_WQuickTestingDialog::LoadFromRf() {
  ShowRf(m_rf, [this](WORD index) { return GetLevelText(index); });
  m_nContChannel = m_rf.GETCONTMODECHANNEL();
  m_nChannel = m_rf.GETCHANNEL();
  m_nMonChannel = m_rf.GETMONITORINGCHANNEL();
  // A negative value travels as an unsigned word, as PassToRf writes it: 65533 becomes -3 here.
  m_nAgc = static_cast<short>(m_rf.GETAGCDBVALUE());
  if (m_project.afc) m_nAfc = m_rf.GETAFCVALUE();
  if (C_CoreUiDllWin* window = GetUiWnd()) window->RefreshQuickInfo();
}

// Loading fills the members before they go to the controls; saving passes them to the RF object
// only after the texts and ranges have been handled. Keep that order, or the RF object would get
// the values of the previous exchange.
void C_WQuickTestingDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) LoadFromRf();
  C_CoreQuickTestingDialog::DoDataExchange(dx);
  if (m_project.afc) {
    dx.Text(IDC_QT_AFC, m_nAfc);
    dx.MinMaxInt(m_nAfc, m_rf.GETAFCVALUEMIN(), m_rf.GETAFCVALUEMAX());
  }
  dx.Text(IDC_QT_AGC, m_nAgc);
  dx.MinMaxInt(m_nAgc, m_rf.GETAGCDBVALUEMIN(), m_rf.GETAGCDBVALUEMAX());
  for (auto [id, value] : {std::pair{IDC_QT_CHANNEL, &m_nChannel}, std::pair{IDC_QT_CONT_CHANNEL, &m_nContChannel},
                           std::pair{IDC_QT_MON_CHANNEL, &m_nMonChannel}}) {
    dx.Text(id, *value);
    dx.MinMaxInt(static_cast<long>(*value), m_rf.GETCHANNELMIN(), m_rf.GETCHANNELMAX());
  }
  if (dx.Saving()) PassToRf();
}

void C_WQuickTestingDialog::PassToRf() {
  // TX or RX goes first, since the mode and the state of the Continuous button below are derived
  // from ISTX().
  m_rf.SETTX(checked(hwnd_, IDC_QT_TX));
  m_rf.SETCONTMODE(!m_rf.ISTX());
  // The transmitter always bursts.
  if (m_rf.ISTX()) {
    check(hwnd_, IDC_QT_BURST, true);
    check(hwnd_, IDC_QT_CONTINUOUS, false);
  }
  // Read after the buttons were set above: with TX chosen Burst is checked, so continuous mode
  // becomes 0; on RX the user's choice stands.
  m_rf.SETCONTMODE(!checked(hwnd_, IDC_QT_BURST));
  EnableWindow(GetDlgItem(IDC_QT_CONTINUOUS), !m_rf.ISTX());
  m_rf.SETCHANNEL(static_cast<WORD>(m_nChannel));
  m_rf.SETCONTMODECHANNEL(static_cast<WORD>(m_nContChannel));
  m_rf.SETMONITORINGCHANNEL(static_cast<WORD>(m_nMonChannel));
  m_rf.SETAFCVALUE(static_cast<short>(m_nAfc));
  m_rf.SETAGCDBVALUE(static_cast<WORD>(rp258en::agc_in_steps(static_cast<short>(m_nAgc))));
  m_rf.SETTXDATATYPE(static_cast<WORD>(m_nTxDataType));
  m_rf.SETTXPOWERLEVEL(m_rf.CONVERTINDEXTOTXPOWERLEVEL(static_cast<WORD>(m_nPowerLevel)));
}

// Stores what the RF object holds, not what the controls show, so edits not yet passed on by a
// saving exchange are not included.
void C_WQuickTestingDialog::SaveDefaults() {
  C_270PCIMAIN& main = rp258en::app().Main();
  const std::string section = rp258en::rf_section(main.GETPHONETYPESTRING());
  const struct {
    const char* key;
    int value;
  } rows[] = {{"Channel", m_rf.GETCHANNEL()},           {"ContModeChannel", m_rf.GETCONTMODECHANNEL()},
              {"MonitoringChannel", m_rf.GETMONITORINGCHANNEL()}, {"AFC", m_rf.GETAFCVALUE()},
              {"AGC", m_rf.GETAGCDBVALUE()},            {"DataType", m_rf.GETTXDATATYPE()},
              {"PowerLevel", m_rf.GETTXPOWERLEVEL()}};
  std::vector<rq::files::DefaultValue> values;
  for (const auto& row : rows) {
    // A phone without an AFC to tune keeps none in its defaults.
    if (!m_project.afc && std::string_view(row.key) == "AFC") continue;
    values.push_back({row.key, static_cast<short>(row.value)});
  }
  if (!rq::files::save_defaults(GetUiApp()->ProfileName().c_str(), section, values))
    GetUiApp()->PromptError(uicore::kStrSaveFileFailed, GetTitle(), uicore::kStrFileError);
}

// The stored values go to the RF object; nothing here updates the controls, which follow at the
// next loading exchange. A key missing in the file falls back to the default the loader passes
// with it.
void C_WQuickTestingDialog::LoadDefaults() {
  C_270PCIMAIN& main = rp258en::app().Main();
  const std::string section = rp258en::rf_section(main.GETPHONETYPESTRING());
  C_COREINIFILE vardo(GetUiApp()->ProfileName().c_str());
  rp258en::load_rf_defaults(
      m_rf, rp258en::rf_start(main.GETCELLULARTYPE()),
      [&](const char* key, short def) { return vardo.GETPROFILEINT(section.c_str(), key, def); },
      rp258en::kQuickTestingMissing, m_project.afc);
}

namespace rp258en {

void add_quick_commands(C_WUiDllWin& window) {
  window.OnCommand(ID_QUICK_INFO, [&window] {
    // ShowQuickInfo returns at once when the window is already open, so the focus is set here to
    // bring the user to it either way.
    window.ShowQuickInfo();
    if (C_CoreDialog* info = window.QuickInfo()) SetFocus(info->GetHandle());
  });
  window.OnCommand(ID_QUICK_TESTING, [&window] {
    // Quick Info is opened first, so that LoadFromRf has a window to refresh while the modal
    // dialog runs.
    window.ShowQuickInfo();
    // The dialog of the RF object's class set: a phone of the other set
    // has it made anew (C_WUiDllWin::OnPhoneChanged).
    if (auto* kp270 = dynamic_cast<C_270PCIRF*>(&window.RfObject())) {
      C_270QuickTestingDialog(*kp270, nullptr).DoModal();
    } else {
      C_WQuickTestingDialog(window.RfObject(), nullptr).DoModal();
    }
  });
}

}  // namespace rp258en
