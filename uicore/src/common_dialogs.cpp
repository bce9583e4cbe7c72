/*
 * Implements the phone dialogs: settings, tests, readings and tunings, each a thin layer over a
 * base dialog that owns the control object talking to the phone. Constructors bind control ids to
 * handlers; OnInitDialog sets fonts and then lets the base run its start sequence; DoDataExchange
 * moves values between members and fields. UpdateData(true) takes fields into members and
 * UpdateData(false) shows members, so handlers must pick the right direction before they write,
 * save or redraw. Two information windows are modeless, and clear their owner's pointer when they
 * go.
 */
#include <uicore/common_dialogs.h>

#include <uicore/app.h>
#include <uicore/choosers.h>
#include <uicore/ids.h>
#include <uicore/window.h>

#include <plat/window.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UINT kStrReadUserSettings = 12503;
constexpr int kTimerReadings = 1;
constexpr UINT kReadingsPeriodMs = 1000;

// The choice is checked before WriteToPhone because the write first takes the controls into the
// members. CheckRadioButton clears the other ids from first to second, so a pair needs
// neighbouring ids with first the lower one.
void write_on_click(C_CorePciBaseDialog& d, int first, int second, int clicked) {
  CheckRadioButton(d.GetHandle(), first, second, clicked);
  d.WriteToPhone();
}

// Both buttons of a pair go to the phone when clicked.
void radio_pair(C_CorePciBaseDialog& d, int first, int second) {
  d.OnCommand(first, [&d, first, second] { write_on_click(d, first, second, first); });
  d.OnCommand(second, [&d, first, second] { write_on_click(d, first, second, second); });
}

// A settings file that could not be written is said so here, for every
// family: the technician must not take the file for saved.
template <typename D>
void save_file(D& d, const std::string& path) {
  if (!d.SaveFile(path)) GetUiApp()->PromptError(uicore::kStrSaveFileFailed, d.GetTitle(), uicore::kStrFileError);
}

// Save File saves what the fields hold once they pass their checks; Load
// File marks the dialog modified, or says that the file did not load.
template <typename D>
void settings_file_buttons(D& d, const uicore::Chooser& save, const uicore::Chooser& load) {
  // The handlers hold references to the choosers, not copies, so both must outlive the dialog; a
  // temporary passed here would dangle.
  d.OnCommand(uicore::kIdSaveFile, [&d, &save] {
    std::string path;
    // The path is asked for first, so a cancelled choice leaves the fields unread, and a failed
    // field check leaves the file unwritten.
    if (uicore::choose_file(d.GetHandle(), save, &path) && d.UpdateData(true)) save_file(d, path);
  });
  d.OnCommand(uicore::kIdLoadFile, [&d, &load] {
    std::string path;
    if (!uicore::choose_file(d.GetHandle(), load, &path)) return;
    if (d.LoadFile(path)) d.SetModified(1);
    else GetUiApp()->PromptError(uicore::kStrLoadFileFailed, d.GetTitle(), 0);
    // Runs after a failed load as well, so the fields show what the members hold by then.
    d.UpdateData(false);
  });
}

std::string format(const char* fmt, double value) {
  // Longer results are cut to 31 characters, still terminated.
  char text[32];
  std::snprintf(text, sizeof text, fmt, value);
  return text;
}

}  // namespace

// ---- Modeless windows ----

bool ModelessOwner::Release(C_CoreDialog* self) {
  // The owner's pointer is cleared only while it still points at this window, since it may already
  // hold a newer one. Forgetting the owner makes a second call harmless to it. The result tells
  // whether the object still has to be deleted: true when the window was closed, false when the
  // destructor is already running.
  if (m_ppOwner && *m_ppOwner == self) *m_ppOwner = nullptr;
  m_ppOwner = nullptr;
  return !m_bDeleting;
}

namespace uicore {
// The window object of a modeless window closed by the user goes once its
// window is gone: the UI window deletes it from its queue.
void delete_later(C_CoreDialog* dialog);
}  // namespace uicore

// ---- User settings ----

C_CoreUserSettingsDialog::C_CoreUserSettingsDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control,
                                                   HWND parent, const uicore::Chooser& save,
                                                   const uicore::Chooser& load)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {
  // The base OnInitDialog reads the phone at the start, but because of the confirm prompt it asks
  // the user first. A refusal leaves the dialog open with nothing read.
  m_bReadAtStart = 1;
  m_nReadConfirmPrompt = kStrReadUserSettings;
  // Only the user's edits mark the dialog modified: the fields it fills
  // itself (after a read or a write) change too, and OK would never close.
  OnNotify(1025, EN_CHANGE, [this] { if (!m_bFilling) SetModified(1); });
  OnNotify(1023, EN_CHANGE, [this] { if (!m_bFilling) SetModified(1); });
  settings_file_buttons(*this, save, load);
}

BOOL C_CoreUserSettingsDialog::OnInitDialog() {
  // Fonts are set before the base call because that call can already read the phone and fill these
  // fields.
  for (int id : {1026, 1025, 1023}) UseFieldFont(id);
  return C_CorePciBaseDialog::OnInitDialog();
}

void C_CoreUserSettingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  // Setting an edit's text sends EN_CHANGE at once, inside dx.Text, so the flag must be up before
  // the first field and down after the last. While saving it stays false, as nothing is being
  // filled.
  m_bFilling = !dx.Saving();
  dx.Text(1026, m_strMasterCode);
  dx.Text(1025, m_strSecurityId);
  dx.Text(1023, m_strWakeupMessage);
  m_bFilling = false;
}

// ---- Short code memory ----

C_CoreScmDialog::C_CoreScmDialog(std::unique_ptr<uicore::PciObject> control, HWND parent, UINT template_id)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {
  for (int id : {1014, 1068}) {
    OnNotify(id, EN_CHANGE, [this] {
      // Each change is taken into the members right away, so they stay level with the fields
      // between edits. When the program set the text itself, the base EvCommand takes the modified
      // mark back if the dialog was unmodified before.
      UpdateData(true);
      SetModified(1);
    });
  }
  UseChoosers(uicore::kScmSave, uicore::kScmLoad);
}

void C_CoreScmDialog::UseChoosers(const uicore::Chooser& save, const uicore::Chooser& load) {
  OnCommand(uicore::kIdSaveFile, [this, &save] {
    std::string path;
    // No UpdateData(true) comes first, unlike in settings_file_buttons, because the EN_CHANGE
    // handlers have already moved the edits into the members.
    if (uicore::choose_file(hwnd_, save, &path)) save_file(*this, path);
  });
  OnCommand(uicore::kIdLoadFile, [this, &load] {
    std::string path;
    if (uicore::choose_file(hwnd_, load, &path)) LoadFile(path);
    else SetModified(1);
  });
}

// Entries go one by one: no status text for each.
void C_CoreScmDialog::ReadFromPhone() { Read(false); }
void C_CoreScmDialog::WriteToPhone() { Write(false); }

// ---- Product profile ----

C_CoreProductProfileDialog::C_CoreProductProfileDialog(UINT template_id,
                                                       std::unique_ptr<uicore::PciObject> control, HWND parent)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {
  m_bReadAtStart = 1;
  // A new list selection only redraws and does not mark the dialog modified, as browsing the list
  // changes no value.
  OnNotify(1002, LBN_SELCHANGE, [this] { UpdateData(false); });
  OnNotify(1003, CBN_SELCHANGE, [this] {
    // The order matters: the combo's new index is stored in m_nOption first, because the redraw at
    // the end would otherwise put the old index back into the combo.
    UpdateData(true);
    SetModified(1);
    UpdateData(false);
  });
  UseChoosers(uicore::kProfileSave, uicore::kProfileLoad);
}

void C_CoreProductProfileDialog::UseChoosers(const uicore::Chooser& save, const uicore::Chooser& load) {
  settings_file_buttons(*this, save, load);
}

BOOL C_CoreProductProfileDialog::OnInitDialog() {
  UseFieldFont(1003);
  UseFieldFont(1002);
  return C_CorePciBaseDialog::OnInitDialog();
}

void C_CoreProductProfileDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.ComboIndex(1003, m_nOption);
}

// ---- Start-up self tests ----

C_CoreStartUpSelfTestsDialog::C_CoreStartUpSelfTestsDialog(std::unique_ptr<uicore::PciObject> control,
                                                           HWND parent)
    : C_CorePciBaseDialog(109, std::move(control), parent) {
  m_bReadAtStart = 1;
  OnNotify(1007, LBN_SELCHANGE, [this] { UpdateData(false); });
  for (int id : {1014, 1015}) {
    // Both buttons store their state before the redraw, for the same reason as the option combo of
    // the product profile: UpdateData(false) shows the members and would undo the click.
    OnCommand(id, [this] {
      UpdateData(true);
      SetModified(1);
      UpdateData(false);
    });
  }
}

BOOL C_CoreStartUpSelfTestsDialog::OnInitDialog() {
  UseFieldFont(1007);
  return C_CorePciBaseDialog::OnInitDialog();
}

// ---- Phone identity information ----

C_CorePhoneIdInfoDialog::C_CorePhoneIdInfoDialog(std::unique_ptr<uicore::PciObject> control, HWND parent,
                                                 UINT template_id)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {
  m_bReadAtStart = 1;
  // A failed read at the start leaves the window open. The base would otherwise call EndDialog,
  // which hides a modeless window without destroying it.
  m_bCloseOnStartFailure = 0;
}

C_CorePhoneIdInfoDialog::~C_CorePhoneIdInfoDialog() {
  // Must be set before Release, which then answers false. A destroy message handled from here on
  // would not queue an object for deletion that is already being deleted.
  m_bDeleting = true;
  Release(this);
}

BOOL C_CorePhoneIdInfoDialog::OnInitDialog() {
  UseFieldFont(1081);
  C_CorePciBaseDialog::OnInitDialog();
  // The base init may have read the phone and shown prompts, so the focus is placed last.
  // Returning FALSE tells Windows to leave it there; TRUE would move it to the dialog's default
  // control.
  if (HWND close = GetDlgItem(IDCANCEL)) SetFocus(close);
  return FALSE;
}

void C_CorePhoneIdInfoDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.Text(1081, m_strIdentity);
}

void C_CorePhoneIdInfoDialog::ReadFromPhone() { C_CorePciBaseDialog::ReadFromPhone(); }

// A modeless window is closed with DestroyWindow, not EndDialog; OnDestroy then runs and arranges
// for the object to be deleted.
void C_CorePhoneIdInfoDialog::OnCancel() { DestroyWindow(hwnd_); }

void C_CorePhoneIdInfoDialog::OnDestroy() {
  C_CorePciBaseDialog::OnDestroy();
  // The base part comes first because it still needs the control object and the window handle.
  // Deletion is put off, as this call runs inside the window's own message handling and deleting
  // here would pull the object from under it.
  if (Release(this)) uicore::delete_later(this);
}

// ---- Call simulation ----

C_CoreCallSimDialog::C_CoreCallSimDialog(std::unique_ptr<uicore::PciObject> control, HWND parent,
                                         UINT template_id)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {
  OnCommand(1001, [this] {
    // Defaults are saved only when the fields pass their checks, so a bad entry does not replace
    // the stored set.
    if (UpdateData(true)) SaveDefaults();
  });
  OnCommand(1002, [this] {
    LoadDefaults();
    UpdateData(false);
  });
}

BOOL C_CoreCallSimDialog::OnInitDialog() {
  for (int id : {1013, 1023, 1021, 1016, 1017, 1018, 1019, 1020}) UseFixedFont(id);
  const BOOL result = C_CorePciBaseDialog::OnInitDialog();
  // Defaults are loaded after the base init and then shown, so they replace whatever the base
  // start sequence put in the fields.
  LoadDefaults();
  UpdateData(false);
  return result;
}

void C_CoreCallSimDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.Text(1013, m_nTxPowerLevel);
  dx.Text(1020, m_nChannel6);
  dx.Text(1019, m_nChannel5);
  dx.Text(1018, m_nChannel4);
  dx.Text(1017, m_nChannel3);
  dx.Text(1016, m_nChannel2);
  dx.Text(1021, m_nChannel1);
  dx.Text(1023, m_nChannel);
}

// ---- Audio tests ----

C_CoreAudioTestsDialog::C_CoreAudioTestsDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control,
                                               HWND parent)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {
  // Each click of a paired button sends the dialog's settings at once; there is no separate write
  // step to confirm it.
  radio_pair(*this, 1084, 1085);  // input internal / external
  radio_pair(*this, 1086, 1087);  // output internal / external
  radio_pair(*this, 1082, 1083);  // loop on / off
  radio_pair(*this, 1091, 1092);  // buzzer volume on / off
  OnCommand(1093, [this] { WriteToPhone(); });
  OnCommand(1094, [this] { WriteToPhone(); });
}

// ---- ADC readings ----

C_CoreAdcReadingsDialog::C_CoreAdcReadingsDialog(std::unique_ptr<uicore::PciObject> control, HWND parent,
                                                 UINT template_id)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {
  m_bReadAtStart = 1;
  OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
    // Other timer ids pass through untouched, and the default processing follows in both cases.
    if (id == kTimerReadings) OnTimerTick();
    return DefaultProcessing();
  });
}

BOOL C_CoreAdcReadingsDialog::OnInitDialog() {
  const BOOL result = C_CorePciBaseDialog::OnInitDialog();
  // The timer starts only after a successful start sequence. When that failed, the base may
  // already have ended the dialog, and ticks would keep asking a phone that did not answer.
  if (m_bOk) {
    m_bTimer = SetTimer(hwnd_, kTimerReadings, kReadingsPeriodMs, nullptr) != 0;
    UseFixedFont(1006);
  }
  return result;
}

void C_CoreAdcReadingsDialog::OnTimerTick() {
  // A tick while a phone step runs (a status with a title) waits for the next.
  if (GetUiApp() && GetUiApp()->IsBusy()) return;
  // Goes to the control directly instead of through Read, which would show a status text and, on
  // failure, an error prompt. With a tick each 1000 ms those would pile up, so a failure is kept
  // only in m_bLastReadOk for the redraw.
  m_bLastReadOk = Control().GetDataFromPhone() ? 1 : 0;
  UpdateData(false);
}

void C_CoreAdcReadingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.Text(1006, m_strReadings);
}

void C_CoreAdcReadingsDialog::OnDestroy() {
  // Stopped before the base part, which may switch test and tuning off on the phone, so that no
  // further tick starts a reading during the shutdown.
  if (m_bTimer) KillTimer(hwnd_, kTimerReadings);
  m_bTimer = false;
  C_CorePciBaseDialog::OnDestroy();
}

// ---- Noise sensitivity ----

C_CoreNoiseSensDialog::C_CoreNoiseSensDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control,
                                             HWND parent)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {
  OnCommand(1010, [this] { Measure(1010, &m_bSignalValid); });
  OnCommand(1011, [this] { Measure(1011, &m_bNoiseValid); });
}

// Takes one measurement for the radio button clicked. The choice goes to the members by
// UpdateData(true) before ReadFromPhone, so the read works on the new choice and not the previous
// one. The outcome is stored in the flag that belongs to that button, leaving the other button's
// flag alone.
void C_CoreNoiseSensDialog::Measure(int radio, WORD* valid) {
  CheckRadioButton(hwnd_, 1010, 1011, radio);
  UpdateData(true);
  // The measurement takes seconds: show the choice before it starts.
  UpdateWindow(hwnd_);
  ReadFromPhone();
  *valid = m_bLastReadOk;
  // The base read already redraws the fields, but at that time *valid still has its old value;
  // this second pass runs with the flag up to date.
  if (*valid) UpdateData(false);
}

BOOL C_CoreNoiseSensDialog::OnInitDialog() {
  UseFixedFont(1055);
  UseFixedFont(1056);
  return C_CorePciBaseDialog::OnInitDialog();
}

void C_CoreNoiseSensDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.Text(1055, m_strSignal);
  dx.Text(1056, m_strNoise);
}

// ---- MCU self tests ----

C_CoreMcuSelfTestsDialog::C_CoreMcuSelfTestsDialog(std::unique_ptr<uicore::PciObject> control, HWND parent,
                                                   UINT template_id)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {}

BOOL C_CoreMcuSelfTestsDialog::OnInitDialog() {
  UseFixedFont(1007);
  return C_CorePciBaseDialog::OnInitDialog();
}

void C_CoreMcuSelfTestsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.ListIndex(1007, m_nSelection);
}

// ---- Display tests ----

C_CoreDisplayTestsDialog::C_CoreDisplayTestsDialog(std::unique_ptr<uicore::PciObject> control, HWND parent,
                                                   UINT template_id)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {
  radio_pair(*this, 1012, 1013);
}

// ---- Quick testing ----

C_CoreQuickTestingDialog::C_CoreQuickTestingDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control,
                                                   HWND parent)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {
  // Buttons 1086 and 1087 choose transmit or receive and 1088 and 1089 the mode; as in the audio
  // tests, a click writes all the fields, not just the pair.
  radio_pair(*this, 1086, 1087);  // TX / RX
  radio_pair(*this, 1088, 1089);  // burst / continuous
  OnCommand(1009, [this] { WriteToPhone(); });
  OnCommand(1001, [this] {
    if (UpdateData(true)) SaveDefaults();
  });
  OnCommand(1002, [this] {
    LoadDefaults();
    UpdateData(false);
  });
}

BOOL C_CoreQuickTestingDialog::OnInitDialog() {
  for (int id : {1060, 1059, 1058, 1020, 1022, 1079, 1024, 1048, 1026, 1025}) UseFixedFont(id);
  const BOOL result = C_CorePciBaseDialog::OnInitDialog();
  // The stored defaults have the last word over anything the base init showed, and need the
  // UpdateData(false) below to reach the fields.
  LoadDefaults();
  UpdateData(false);
  return result;
}

// Makes sure the phone is not left transmitting. It first goes the normal way: select receive and
// write. That write sends nothing when a field fails its check, so transmitting() is asked again;
// if it still says yes, tx_off() changes the data and the control sends it directly, without the
// field checks.
void C_CoreQuickTestingDialog::LeaveReceiving(const std::function<bool()>& transmitting,
                                              const std::function<void()>& tx_off) {
  if (!transmitting()) return;
  CheckDlgButton(hwnd_, 1086, BST_UNCHECKED);
  CheckDlgButton(hwnd_, 1087, BST_CHECKED);
  WriteToPhone();
  if (!transmitting()) return;
  tx_off();
  GetUiApp()->SetStatusMessage(GetTitle(), "Writing to ME...");
  m_pControl->SetDataToPhone();
  GetUiApp()->SetStatusMessage("", "");
  // The direct send skips Write, so its result has to be checked here for a failure to be
  // reported.
  CheckPciError(m_nWritePrompt);
}

void C_CoreQuickTestingDialog::ShowRf(const RfShown& rf, const std::function<std::string(WORD)>& level_text) {
  HWND levels = GetDlgItem(1020);
  // The level names are added once, while the combo is empty; later calls keep them. Names are
  // requested in index order because the combo's index serves as the power level, which holds only
  // as long as the combo does not sort.
  if (SendMessage(levels, CB_GETCOUNT, 0, 0) == 0) {
    for (WORD i = 0; i < rf.level_count; ++i) {
      const std::string text = level_text(i);
      SendMessage(levels, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
  }
  CheckDlgButton(hwnd_, 1086, rf.tx ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hwnd_, 1087, rf.tx ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(hwnd_, 1089, rf.cont ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hwnd_, 1088, rf.cont ? BST_UNCHECKED : BST_CHECKED);
  // These values go to members only; the caller's UpdateData(false) or a running fill puts them on
  // screen, while the radio buttons above are set directly.
  m_nPowerLevel = rf.level_index;
  m_nTxDataType = rf.data_type;
  // Six decimals are shown, so 902.4 becomes "902.400000". The width 4 adds no padding, as a
  // digit, the point and six decimals already take eight characters.
  m_strChannelFreq = format("%4.6f", rf.channel_mhz);
  m_strContModeFreq = format("%4.6f", rf.cont_mhz);
  m_strMonitoringFreq = format("%4.6f", rf.monitoring_mhz);
}

void C_CoreQuickTestingDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.ComboIndex(1022, m_nTxDataType);
  dx.ComboIndex(1020, m_nPowerLevel);
  dx.Text(1059, m_strChannelFreq);
  dx.Text(1058, m_strContModeFreq);
  dx.Text(1060, m_strMonitoringFreq);
}

// ---- Quick Info ----

C_CoreQuickInfoDialog::C_CoreQuickInfoDialog(HWND parent, UINT template_id) : C_CoreDialog(template_id, parent) {}

C_CoreQuickInfoDialog::~C_CoreQuickInfoDialog() {
  // Works as in the identity window: the flag makes Release clear the owner's pointer without
  // asking for another deletion.
  m_bDeleting = true;
  Release(this);
}

BOOL C_CoreQuickInfoDialog::OnInitDialog() {
  // This dialog has no control object of its own, so the base init starts no phone steps here.
  C_CoreDialog::OnInitDialog();
  UseFixedFont(1083);
  if (HWND close = GetDlgItem(IDCANCEL)) SetFocus(close);
  return FALSE;
}

void C_CoreQuickInfoDialog::OnCancel() { DestroyWindow(hwnd_); }

void C_CoreQuickInfoDialog::OnDestroy() {
  C_CoreDialog::OnDestroy();
  if (Release(this)) uicore::delete_later(this);
}

// ---- TX power tuning ----

namespace {

// The heading's text as its static shows it: a '&' marks the next letter
// ("&&" shows one '&').
std::string shown_label(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The mark is skipped and the letter after it is copied whatever it is: "&AGC" gives "AGC",
    // "A&&B" gives "A&B". A single '&' at the very end has no letter to mark and is dropped.
    if (text[i] == '&' && ++i >= text.size()) break;
    out += text[i];
  }
  return out;
}

// Sets the list's TAB stops where the heading's words start, measured from
// its first word: a line of TAB-separated fields then shows each field under
// its word ("Level     Coefficient   Target" over "5<TAB>0.131<TAB>32.8 dBm"),
// whatever the two controls' fonts.
void tab_stops_under_heading(HWND dialog, HWND heading, HWND list) {
  if (!heading || !list) return;
  char text[128] = {};
  GetWindowText(heading, text, sizeof text);
  const std::string shown = shown_label(text);
  std::vector<int> starts;  // pixels from the heading's first word
  int first = -1;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // A word starts at a character that is not a space and has a space or the text's beginning
    // before it. Single spaces therefore split too: a heading of two words would give two columns.
    if (shown[i] == ' ' || (i > 0 && shown[i - 1] != ' ')) continue;
    // The width of all text before the word is its left edge. Leading spaces are counted here and
    // taken off again by subtracting the first word's edge.
    const int x = plat::win::text_width(heading, shown.substr(0, i));
    if (x < 0) return;
    if (first < 0) first = x;
    else starts.push_back(x - first);
  }
  // A heading with one word has no further columns, and the list keeps the stops it had.
  if (starts.empty()) return;
  // Stops are in dialog units: each the one drawn nearest its word.
  RECT four{0, 0, 4, 0};
  // Turns four horizontal dialog units into pixels for this dialog's font. Four are converted
  // instead of one to lose less to rounding, and the result is kept at 1 or more because it is a
  // divisor below.
  MapDialogRect(dialog, &four);
  const int base = std::max<int>(1, four.right);
  std::vector<int> stops;
  for (int px : starts) {
    // Takes the unit below and the one above and keeps the nearer, the lower on a tie. With base 7
    // and px 45, below is 180 / 7 = 25, drawn at 43, two pixels short; 26 is drawn at 45, exactly
    // on the word, so 26 is used.
    const int below = px * 4 / base;
    stops.push_back(px - below * base / 4 <= (below + 1) * base / 4 - px ? below : below + 1);
  }
  SendMessage(list, LB_SETTABSTOPS, stops.size(), reinterpret_cast<LPARAM>(stops.data()));
}

}  // namespace

C_CoreTxPowerTuningDialog::C_CoreTxPowerTuningDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control,
                                                     HWND parent)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {
  OnMessage(WM_VKEYTOITEM, [this](WPARAM wp, LPARAM lp) -> LRESULT {
    // The answer -1 leaves the key to the list box's own handling; this applies to any list but
    // 1058.
    if (reinterpret_cast<HWND>(lp) != GetDlgItem(1058)) return -1;
    return OnListKey(LOWORD(static_cast<DWORD>(wp)));
  });
  OnCommand(1059, [this] { Step(+1); });
  OnCommand(1060, [this] { Step(-1); });
  OnNotify(1058, LBN_SELCHANGE, [this] { OnSelectionChange(); });
  OnCommand(1062, [this] { OnCalculate(); });
}

BOOL C_CoreTxPowerTuningDialog::OnInitDialog() {
  UseFixedFont(1058);
  return C_CorePciBaseDialog::OnInitDialog();
}

void C_CoreTxPowerTuningDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.ListIndex(1058, m_nSelection);
  // The columns stand under the heading's words.
  if (!dx.Saving()) tab_stops_under_heading(hwnd_, GetDlgItem(1034), GetDlgItem(1058));
}

// Turns a key in the level list into a tuning step or a move. The result follows WM_VKEYTOITEM: -1
// lets the list box handle the key, -2 means it is dealt with, and 0 or more names the item to act
// on. While a phone step runs, keys are swallowed with -2.
LRESULT C_CoreTxPowerTuningDialog::OnListKey(UINT virtual_key) {
  if (GetUiApp() && GetUiApp()->IsBusy()) return -2;
  HWND list = GetDlgItem(1058);
  int selection = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  switch (virtual_key) {
    case VK_SUBTRACT:
    case VK_LEFT: m_nDirection = -1; break;
    case VK_RIGHT:
    case VK_ADD: m_nDirection = +1; break;
    case VK_UP:
      m_nDirection = 0;
      // The selection wraps: with 5 levels, up from 0 goes to 4 and down from 4 goes to 0. With
      // nothing selected (-1), up goes to the last level and down to the first.
      if (count > 0) selection = selection <= 0 ? count - 1 : selection - 1;
      break;
    case VK_DOWN:
      m_nDirection = 0;
      if (count > 0) selection = selection >= count - 1 ? 0 : selection + 1;
      break;
    default: return -1;
  }
  // Left, right, plus and minus tune now, at the current level. Up and down leave the direction at
  // 0, so the tuning comes with the selection change they cause.
  if (m_nDirection != 0) ChangeTune();
  return selection;
}

// Hides the base's Step with three arguments; the base ChangeTune still goes through that one for
// its status text and error check.
void C_CoreTxPowerTuningDialog::Step(short direction) {
  m_nDirection = direction;
  ChangeTune();
}

void C_CoreTxPowerTuningDialog::OnSelectionChange() {
  UpdateData(true);
  // A step key leaves its direction for the selection change it causes: that
  // one only resets it, the level was tuned by the key.
  const bool tune = m_nDirection == 0 || (GetUiApp() && GetUiApp()->Policy().tx_power_tunes_on_every_selection);
  // Cleared before ChangeTune, so a tuning caused by a selection carries no step, and the next
  // selection change is not taken for the echo of a key.
  m_nDirection = 0;
  if (tune) ChangeTune();
}

void C_CoreTxPowerTuningDialog::OnCalculate() {
  if (!Calculate()) GetUiApp()->PromptError(uicore::kStrCalculateFailed, GetTitle(), Control().StatusIndex());
  // The list is emptied after a failure too, so the redraw that follows starts without the old
  // rows.
  SendDlgItemMessage(1058, LB_RESETCONTENT);
  UpdateData(false);
}

// ---- TX I/Q tuning ----

C_CoreTxIqTuningDialog::C_CoreTxIqTuningDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control,
                                               HWND parent)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {
  OnMessage(WM_HSCROLL, [this](WPARAM wp, LPARAM lp) -> LRESULT {
    OnScroll(GetDlgCtrlID(reinterpret_cast<HWND>(lp)), LOWORD(static_cast<DWORD>(wp)));
    return DefaultProcessing();
  });
}

BOOL C_CoreTxIqTuningDialog::OnInitDialog() {
  // The ranges come first because the base init can redraw the bars, and SetScrollPos limits a
  // position to the range in force; a bar control starts with an empty one.
  for (int id = 1040; id <= 1043; ++id) SetScrollRange(GetDlgItem(id), SB_CTL, 0, 100, FALSE);
  const BOOL result = C_CorePciBaseDialog::OnInitDialog();
  UpdateData(false);
  return result;
}

int C_CoreTxIqTuningDialog::ScrollPosition(double value, double low, double high) {
  // Maps low..high to 0..100 and drops the fraction: a phase of 92.5 between 85 and 95 gives 7.5 /
  // 10 * 100 = 75. The two limits must differ, or this divides by zero.
  return static_cast<int>((value - low) / (high - low) * 100);
}

void C_CoreTxIqTuningDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  // Values change only through the scroll bars, so text in the fields is not taken back when
  // saving.
  if (dx.Saving()) return;
  struct Row {
    int text, bar;
    std::string* shown;
    std::string value;
    double number, low, high;
  };
  // Each row ties a text field and its bar to one value and its limits. All four ranges are
  // centred on the neutral value: offsets and amplitude 0 and phase 90 put the thumb at 50.
  const Row rows[] = {
      {1044, 1040, &m_strIOffset, std::to_string(m_nIOffset), static_cast<double>(m_nIOffset), -100, 100},
      {1045, 1041, &m_strQOffset, std::to_string(m_nQOffset), static_cast<double>(m_nQOffset), -100, 100},
      {1046, 1042, &m_strAmplitude, format("%3.1f", m_fAmplitudeDiff), m_fAmplitudeDiff, -1, 1},
      {1047, 1043, &m_strPhase, format("%3.1f", m_fPhaseDiff), m_fPhaseDiff, 85, 95},
  };
  for (const Row& r : rows) {
    *r.shown = r.value;
    dx.Text(r.text, *r.shown);
    SetScrollPos(GetDlgItem(r.bar), SB_CTL, ScrollPosition(r.number, r.low, r.high), TRUE);
  }
}

void C_CoreTxIqTuningDialog::OnScroll(int bar_id, int code) {
  // Clicks made while a phone step runs are dropped, not kept for later, so steps cannot overlap.
  if (GetUiApp() && GetUiApp()->IsBusy()) return;
  WORD item;
  switch (bar_id) {
    case 1040: item = kItemI; break;
    case 1041: item = kItemQ; break;
    case 1042: item = kItemAmplitude; break;
    case 1043: item = kItemPhase; break;
    default: return;
  }
  // Only line steps tune; a drag of the thumb changes nothing.
  if (code != SB_LINERIGHT && code != SB_LINELEFT) return;
  // The item and step must be set before ChangeTune, which runs the change on the phone and then
  // redraws, moving the thumb to the new value whether or not the step worked.
  m_nItem = item;
  m_nStep = code == SB_LINERIGHT ? 1 : -1;
  ChangeTune();
}

// ---- RX calibration, AFC, A/D calibration ----

C_CoreRssiCalibrationDialog::C_CoreRssiCalibrationDialog(UINT template_id,
                                                         std::unique_ptr<uicore::PciObject> control, HWND parent)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {
  m_bReadAtStart = 1;
}

BOOL C_CoreRssiCalibrationDialog::OnInitDialog() {
  // The handles and the heading are prepared before the base call, because that call reads the
  // phone at the start and may already fill the list. Heading and list get the same font so that
  // the spacing of the heading can match the rows.
  m_hHeader = GetDlgItem(1034);
  m_hList = GetDlgItem(1058);
  SetWindowText(m_hHeader, "  &AGC    DAC   Voltage  Difference");
  UseFixedFont(1034);
  UseFixedFont(1058);
  return C_CorePciBaseDialog::OnInitDialog();
}

C_CoreAfcDialog::C_CoreAfcDialog(std::unique_ptr<uicore::PciObject> control, HWND parent, UINT template_id)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {}

BOOL C_CoreAfcDialog::OnInitDialog() {
  // Fetched before the base init, whose start steps may already redraw the dialog.
  m_hText = GetDlgItem(1009);
  UseFixedFont(1009);
  return C_CorePciBaseDialog::OnInitDialog();
}

C_CoreAdCalibrationDialog::C_CoreAdCalibrationDialog(std::unique_ptr<uicore::PciObject> control, HWND parent,
                                                     UINT template_id)
    : C_CorePciBaseDialog(template_id, std::move(control), parent) {}

BOOL C_CoreAdCalibrationDialog::OnInitDialog() {
  m_hText = GetDlgItem(1012);
  return C_CorePciBaseDialog::OnInitDialog();
}

// ---- Start tuning choice ----

C_CoreStartTuningDialog::C_CoreStartTuningDialog(HWND parent, UINT template_id)
    : C_CoreDialog(template_id, parent) {
  // A double click on a choice counts as selecting it and pressing OK.
  OnNotify(1058, LBN_DBLCLK, [this] { OnOK(); });
}

void C_CoreStartTuningDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  HWND list = dx.Control(1058);
  if (dx.Saving()) {
    // With nothing selected, as in an empty list, this stores LB_ERR, which is -1; callers must
    // check for it before using it as an index. The number matches m_choices only while the list
    // box does not sort.
    m_nSelected = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
    return;
  }
  // The list is rebuilt on each fill, so repeated fills do not double the choices; the selection
  // goes back to the first one.
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& c : m_choices) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.c_str()));
  if (!m_choices.empty()) SendMessage(list, LB_SETCURSEL, 0, 0);
  SetWindowText(dx.Control(1034), m_strHeader.c_str());
}
