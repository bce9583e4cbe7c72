/*
 * Keeps one audio object in step with the dialog's controls, the phone and the stored settings. A
 * click or a new level ends in WriteToPhone, and DoDataExchange carries values between the
 * controls and the object in either direction. Stored values are loaded at construction and again
 * when the test is switched on, and saved when the dialog is destroyed. The object is shared by
 * reference and must outlive the dialog.
 */
#include "audio_loops.h"

#include "tuning_common.h"
#include "tuning_ids.h"

#include <plat/window.h>

namespace {

constexpr const char* kSection = "AUDIO";
constexpr int kLevels = 128;
constexpr WORD kHeadset = 2;

// The stored settings, in the order they are written and read.
struct AudioKey {
  const char* key;
  WORD C_31XPCIAUDIO::*member;
};
// Loading and saving both walk this table, so a setting added here is handled in both directions.
constexpr AudioKey kKeys[] = {
    {"VolumeState", &C_31XPCIAUDIO::m_bBuzzer}, {"VolumeLevel", &C_31XPCIAUDIO::m_nLevel},
    {"Input", &C_31XPCIAUDIO::m_nInput},        {"Output", &C_31XPCIAUDIO::m_nOutput},
    {"LoopState", &C_31XPCIAUDIO::m_bLoopOn},
};

// A source or sink from its three radios: {internal, external, headset}.
void read_group(HWND dialog, const int (&ids)[3], WORD& value) {
  // With no radio of the group checked, the value stays as it was.
  if (IsDlgButtonChecked(dialog, ids[1]) == BST_CHECKED) value = 1;
  else if (IsDlgButtonChecked(dialog, ids[0]) == BST_CHECKED) value = 0;
  else if (IsDlgButtonChecked(dialog, ids[2]) == BST_CHECKED) value = kHeadset;
}
void show_group(HWND dialog, const int (&ids)[3], WORD value) {
  // The position in the id array is the stored value, so 2 checks the headset. A value above 2
  // clears all three radios.
  for (WORD i = 0; i < 3; ++i) CheckDlgButton(dialog, ids[i], value == i ? BST_CHECKED : BST_UNCHECKED);
}
constexpr int kInputs[3] = {IDC_AUDIO_IN_INTERNAL, IDC_AUDIO_IN_EXTERNAL, IDC_AUDIO_IN_HEADSET};
constexpr int kOutputs[3] = {IDC_AUDIO_OUT_INTERNAL, IDC_AUDIO_OUT_EXTERNAL, IDC_AUDIO_OUT_HEADSET};

}  // namespace

C_AudioLoopsDialog::C_AudioLoopsDialog(C_31XPCIAUDIO& audio, HWND parent)
    : C_CoreAudioTestsDialog(IDD_AUDIO_LOOPS, uicore::wrap(audio), parent), m_audio(audio) {
  OnCommand(IDC_AUDIO_VOLUME_ON, [this] { Choose(IDC_AUDIO_VOLUME_ON, {IDC_AUDIO_VOLUME_ON, IDC_AUDIO_VOLUME_OFF}); });
  OnCommand(IDC_AUDIO_VOLUME_OFF, [this] { Choose(IDC_AUDIO_VOLUME_OFF, {IDC_AUDIO_VOLUME_ON, IDC_AUDIO_VOLUME_OFF}); });
  OnCommand(IDC_AUDIO_LOOP_ON, [this] { Choose(IDC_AUDIO_LOOP_ON, {IDC_AUDIO_LOOP_ON, IDC_AUDIO_LOOP_OFF}); });
  OnCommand(IDC_AUDIO_LOOP_OFF, [this] { Choose(IDC_AUDIO_LOOP_OFF, {IDC_AUDIO_LOOP_ON, IDC_AUDIO_LOOP_OFF}); });
  // The id is captured by value because each handler runs long after this loop has ended.
  for (int id : kInputs) OnCommand(id, [this, id] { Choose(id, {kInputs[0], kInputs[1], kInputs[2]}); });
  for (int id : kOutputs) OnCommand(id, [this, id] { Choose(id, {kOutputs[0], kOutputs[1], kOutputs[2]}); });
  OnNotify(IDC_AUDIO_LEVEL, CBN_SELCHANGE, [this] { WriteToPhone(); });
  // Loaded here so that the object already holds the stored settings when the controls are first
  // filled.
  LoadDefaults();
}

void C_AudioLoopsDialog::Choose(int id, std::initializer_list<int> ids) {
  // The whole group is set before the write, so the exchange never meets two checked buttons or
  // none.
  for (int other : ids) CheckDlgButton(hwnd_, other, other == id ? BST_CHECKED : BST_UNCHECKED);
  WriteToPhone();
}

void C_AudioLoopsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  HWND levels = dx.Control(IDC_AUDIO_LEVEL);
  if (!dx.Saving()) {
    // The list is filled only once, as this branch runs at every refresh. An item's index is used
    // directly as the level, so the items have to stay in numeric order.
    if (SendMessage(levels, CB_GETCOUNT, 0, 0) == 0) {
      for (int i = 0; i < kLevels; ++i) {
        const std::string item = std::to_string(i);
        SendMessage(levels, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      }
    }
    // Selected at once, also right after filling: a list without a selection
    // would send level -1 at the first click and store it at close.
    SendMessage(levels, CB_SETCURSEL, m_audio.m_nLevel, 0);
    CheckDlgButton(hwnd_, IDC_AUDIO_VOLUME_ON, m_audio.m_bBuzzer == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hwnd_, IDC_AUDIO_VOLUME_OFF, m_audio.m_bBuzzer == 1 ? BST_UNCHECKED : BST_CHECKED);
    show_group(hwnd_, kInputs, m_audio.m_nInput);
    show_group(hwnd_, kOutputs, m_audio.m_nOutput);
    CheckDlgButton(hwnd_, IDC_AUDIO_LOOP_ON, m_audio.m_bLoopOn == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hwnd_, IDC_AUDIO_LOOP_OFF, m_audio.m_bLoopOn == 1 ? BST_UNCHECKED : BST_CHECKED);
  }
  C_CoreAudioTestsDialog::DoDataExchange(dx);
  if (!dx.Saving()) return;
  const LRESULT level = SendMessage(levels, CB_GETCURSEL, 0, 0);
  // Without a selection the list returns -1, and the level kept in the object is left alone.
  if (level >= 0) m_audio.SETLEVEL(static_cast<WORD>(level));
  m_audio.m_bBuzzer = IsDlgButtonChecked(hwnd_, IDC_AUDIO_VOLUME_ON) == BST_CHECKED ? 1 : 0;
  read_group(hwnd_, kInputs, m_audio.m_nInput);
  read_group(hwnd_, kOutputs, m_audio.m_nOutput);
  // The headset on one side only cannot loop.
  const bool one_headset = (m_audio.m_nInput == kHeadset) != (m_audio.m_nOutput == kHeadset);
  // Input 2 with output 0 stores 0 even when the loop's radio is on. With the headset on both
  // sides, or on neither, the radio decides.
  m_audio.m_bLoopOn = one_headset ? 0 : (IsDlgButtonChecked(hwnd_, IDC_AUDIO_LOOP_ON) == BST_CHECKED ? 1 : 0);
}

// The test starts with the loop off; then the settings kept for this phone
// come back and go to it.
BOOL C_AudioLoopsDialog::SetTestOn() {
  if (!C_CoreAudioTestsDialog::SetTestOn()) return FALSE;
  LoadDefaults();
  // The controls are refreshed before the write, so that what they show and what the object holds
  // agree when the settings go out.
  UpdateData(false);
  WriteToPhone();
  return m_audio.GETSTATUS() == 0;
}

void C_AudioLoopsDialog::LoadDefaults() {
  C_COREINIFILE ini = kp31xen::vardo_ini();
  const std::string section = kp31xen::phone_section(kSection);
  for (const AudioKey& k : kKeys) {
    // A key that is absent reads as 0: buzzer off, level 0, internal input and output, loop off.
    const auto value = static_cast<WORD>(ini.GETPROFILEINT(section.c_str(), k.key, 0));
    // The level goes through its setter, as it does in DoDataExchange; the other settings are
    // assigned directly.
    if (k.member == &C_31XPCIAUDIO::m_nLevel) m_audio.SETLEVEL(value);
    else m_audio.*k.member = value;
  }
}

void C_AudioLoopsDialog::SaveDefaults() {
  kp31xen::IntKeys keys;
  // The cast to short turns a value such as 65535 into -1, and the cast to WORD in LoadDefaults
  // turns -1 back into 65535.
  for (const AudioKey& k : kKeys) keys.emplace_back(k.key, static_cast<short>(m_audio.*k.member));
  kp31xen::save_defaults(kp31xen::phone_section(kSection), keys, GetTitle());
}

void C_AudioLoopsDialog::OnDestroy() {
  // Runs at every close, whether or not the test was switched on.
  SaveDefaults();
  C_CoreAudioTestsDialog::OnDestroy();
}
