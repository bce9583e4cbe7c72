/*
 * Ties a panel of radio groups to the audio control object. A click first checks its button and
 * then writes the panel, so the handlers keep no state of their own: the checked buttons are what
 * DoDataExchange turns into the object's fields and buzzer calls. In the other direction it sets
 * the buttons from the fields and takes a measurement if the last read succeeded. Measure chains a
 * write, a read and a second write, in that order.
 */
#include "audio_tests.h"

#include "app.h"
#include "resource.h"
#include "test_ids.h"
#include "test_lines.h"

#include <plat/window.h>

namespace {

// The control object's audio interface.
enum : WORD { kInterfaceOff = 2, kHandset = 3, kHandsFree = 4 };

// A false condition leaves the group as it is, so a field value with no button of its own does not
// move the selection.
void check_if(HWND dialog, bool condition, int first, int last, int id) {
  if (condition) CheckRadioButton(dialog, first, last, id);
}

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace

C_WAudioTestsDialog::C_WAudioTestsDialog(C_WPCIAUDIO& audio, HWND parent)
    : C_CorePciBaseDialog(IDD_AUDIO_TESTS, uicore::wrap(audio), parent), m_audio(audio) {
  m_bLocalModeNeeded = 1;
  struct Group {
    int first, last;
  };
  // The ids of a group must be consecutive, in the order first to last, because the loop registers
  // every id between them. The lambda copies g and id, which are gone by the time of a click.
  for (Group g : {Group{IDC_AU_INPUT_INTERNAL, IDC_AU_INPUT_EXTERNAL}, Group{IDC_AU_OUTPUT_INTERNAL, IDC_AU_OUTPUT_EXTERNAL},
                  Group{IDC_AU_LOOP_ON, IDC_AU_LOOP_OFF}, Group{IDC_AU_BUZZER_HIGH, IDC_AU_BUZZER_OFF}})
    for (int id = g.first; id <= g.last; ++id) OnCommand(id, [this, g, id] { Choose(g.first, g.last, id); });
  // LoopOff writes the panel, so the interface checked just before goes out in the same write.
  OnCommand(IDC_AU_INTERFACE_OFF, [this] {
    CheckRadioButton(hwnd_, IDC_AU_HANDSET, IDC_AU_INTERFACE_OFF, IDC_AU_INTERFACE_OFF);
    LoopOff();
  });
  for (int id : {IDC_AU_HANDSET, IDC_AU_HANDS_FREE}) OnCommand(id, [this, id] { Measure(id); });
}

BOOL C_WAudioTestsDialog::OnInitDialog() {
  C_CorePciBaseDialog::OnInitDialog();
  UseFieldFont(IDC_AU_MEASUREMENT);
  // Whatever the phone's buzzer does now, the first write switches it off.
  CheckRadioButton(hwnd_, IDC_AU_BUZZER_HIGH, IDC_AU_BUZZER_OFF, IDC_AU_BUZZER_OFF);
  return TRUE;
}

void C_WAudioTestsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    const WORD input = m_audio.m_nFirst, output = m_audio.m_nSecond, face = m_audio.m_nInterface;
    check_if(hwnd_, input <= 1, IDC_AU_INPUT_INTERNAL, IDC_AU_INPUT_EXTERNAL,
             input == 1 ? IDC_AU_INPUT_EXTERNAL : IDC_AU_INPUT_INTERNAL);
    check_if(hwnd_, output <= 1, IDC_AU_OUTPUT_INTERNAL, IDC_AU_OUTPUT_EXTERNAL,
             output == 1 ? IDC_AU_OUTPUT_EXTERNAL : IDC_AU_OUTPUT_INTERNAL);
    CheckRadioButton(hwnd_, IDC_AU_LOOP_ON, IDC_AU_LOOP_OFF, m_audio.m_nLoop ? IDC_AU_LOOP_ON : IDC_AU_LOOP_OFF);
    // Values 2 to 4 have a button: 4 checks hands-free, while 0 or 5 leaves the group untouched.
    check_if(hwnd_, face >= kInterfaceOff && face <= kHandsFree, IDC_AU_HANDSET, IDC_AU_INTERFACE_OFF,
             face == kHandset ? IDC_AU_HANDSET : face == kHandsFree ? IDC_AU_HANDS_FREE : IDC_AU_INTERFACE_OFF);
    if (LastReadOk()) {
      WORD levels[3] = {};
      m_audio.MEASURE(&levels[0], &levels[1], &levels[2]);
      m_strMeasurement = rp258en::audio_measurement_text(levels);
      // The levels are judged by the limits of the interface they came
      // through: once a measurement has switched the interface off again,
      // its verdict stays.
      if (face != kInterfaceOff) m_strRange = m_audio.INRANGE() ? "" : "OUT OF RANGE";
    } else {
      m_strMeasurement = rp258en::audio_measurement_text(nullptr);
      m_strRange.clear();
    }
  }
  // The two strings are filled before this point so that the Text calls below show them in the
  // same pass.
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.Text(IDC_AU_MEASUREMENT, m_strMeasurement);
  dx.Text(IDC_AU_RANGE, m_strRange);
  if (!dx.Saving()) return;
  // The buzzer has no field to load from, so its group is only ever read here. A click in another
  // group repeats the buzzer call too, as the panel is written whole.
  if (checked(hwnd_, IDC_AU_BUZZER_HIGH)) {
    m_audio.SETBUZZERVOL(5);
  } else if (checked(hwnd_, IDC_AU_BUZZER_LOW)) {
    m_audio.SETBUZZERVOL(1);
  } else if (checked(hwnd_, IDC_AU_BUZZER_OFF)) {
    m_audio.SETBUZZEROFF();
  }
  // These three fields become 0 when neither button of their group is checked.
  m_audio.m_nFirst = checked(hwnd_, IDC_AU_INPUT_EXTERNAL) ? 1 : 0;
  m_audio.m_nSecond = checked(hwnd_, IDC_AU_OUTPUT_EXTERNAL) ? 1 : 0;
  m_audio.m_nLoop = checked(hwnd_, IDC_AU_LOOP_ON) ? 1 : 0;
  // With no interface button checked, m_nInterface keeps its value, unlike the fields above.
  if (checked(hwnd_, IDC_AU_HANDSET)) {
    m_audio.m_nInterface = kHandset;
  } else if (checked(hwnd_, IDC_AU_HANDS_FREE)) {
    m_audio.m_nInterface = kHandsFree;
  } else if (checked(hwnd_, IDC_AU_INTERFACE_OFF)) {
    m_audio.m_nInterface = kInterfaceOff;
  }
}

void C_WAudioTestsDialog::Choose(int first, int last, int id) {
  CheckRadioButton(hwnd_, first, last, id);
  WriteToPhone();
}

void C_WAudioTestsDialog::LoopOff() { Choose(IDC_AU_LOOP_ON, IDC_AU_LOOP_OFF, IDC_AU_LOOP_OFF); }

void C_WAudioTestsDialog::Measure(int id) {
  CheckRadioButton(hwnd_, IDC_AU_HANDSET, IDC_AU_INTERFACE_OFF, id);
  // The measurement takes seconds: show the choice before it starts.
  UpdateWindow(hwnd_);
  // The interface goes to the phone with the loop off, the levels are
  // measured through it, then the interface is switched off again.
  LoopOff();
  // The read has to come before the interface is switched off: its exchange calls INRANGE only
  // while m_nInterface is not kInterfaceOff.
  ReadFromPhone();
  CheckRadioButton(hwnd_, IDC_AU_HANDSET, IDC_AU_INTERFACE_OFF, IDC_AU_INTERFACE_OFF);
  WriteToPhone();
}

namespace rp258en {

void add_audio_command(C_WUiDllWin& window) {
  window.OnCommand(ID_AUDIO, [] { run_modal<C_270AudioTestsDialog>(nullptr); });
}

}  // namespace rp258en
