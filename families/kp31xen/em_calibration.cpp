/*
 * Runs the ticked calibration steps against the phone and lists their outcomes in one text box.
 * The selection lives in the ini section, the work words and the check boxes: the constructor
 * loads the words, DoDataExchange moves them to and from the boxes, and OnDestroy saves them. OnOK
 * walks the steps in order and stores a result byte for each; InfoText rebuilds the whole text
 * from words and bytes at every screen update.
 */
#include "em_calibration.h"

#include "tuning_common.h"
#include "tuning_ids.h"

#include <plat/window.h>

#include <functional>

namespace {

constexpr const char* kSection = "ENERGY_MANAGEMENT";
constexpr WORD kDefaultsAction = 2;
// DoDataExchange scrolls the info box by the lines m_nLines counts beyond this.
constexpr int kVisibleLines = 5;

// One measuring step's sub-object, as the run drives it.
struct Measure {
  // Not owned: it points into the dialog's calibration object, as do the references the functions
  // capture.
  C_31XPCITUNE* object;
  std::function<void()> tune_start;
  std::function<double()> value;
  std::function<bool()> in_range;
};

// A row's index is the step number in the work words, the result bytes, the check box IDs and the
// switch in measure. `confirm` is the question before saving, `limit` the error for a value out of
// range.
struct StepRow {
  const char* key;
  const char* label;
  UINT confirm, limit;
  const char* value_label;
};

// The steps in the order they run; step 0 restores the defaults.
constexpr StepRow kSteps[] = {
    {"Defaults", "Battery & charger default values.........: ", 0, 0, nullptr},
    {"BatVolt", "Battery voltage..........................: ", 13294, IDS_EM_BATTERY_LIMITS, "A/D converter value: "},
    {"ChaVolt", "Charger voltage..........................: ", 13295, IDS_EM_CHARGER_LIMITS, "A/D converter value: "},
    {"BatSize", "Battery size.............................: ", 13296, IDS_EM_BATTERY_SIZE_LIMITS,
     "A/D converter value: "},
    {"BatTemp", "Battery temperature......................: ", 13297, IDS_EM_TEMPERATURE_LIMITS,
     "A/D converter value: "},
    {"ChaCurr", "Charge current...........................: ", 13298, IDS_EM_CHARGE_CURRENT_LIMITS, "Value: "},
};

// A sub-object whose own check judges its value.
template <class T, class Base>
Measure checked(T& object, double Base::*value) {
  return {&object, [&object] { object.TUNESTART(); }, [&object, value] { return object.*value; },
          [&object] { return object.ISINALLOWEDRANGE() != 0; }};
}

// A sub-object whose value must lie between two limits.
template <class T>
Measure within(T& object, double low, double high) {
  // Both limits pass: with 300.0 and 400.0, a reading of 400.0 is in range and 400.5 is not.
  return {&object, [&object] { object.TUNESTART(); }, [&object] { return object.m_dVRef; },
          [&object, low, high] { return object.m_dVRef >= low && object.m_dVRef <= high; }};
}

// Step 0 has nothing to measure and would fall into the default case, so callers must handle it
// first, as OnOK and InfoText do.
Measure measure(C_31XPCIEMCALIBRATION& em, int step) {
  switch (step) {
    case 1: return checked(em.m_AdBat, &C_31XPCIADBAT::m_dVRef);
    case 2: return checked(em.m_AdCha, &C_31XPCIADBAT::m_dVRef);
    case 3: return within(em.m_AdBsi, 300.0, 400.0);
    case 4: return within(em.m_AdBTemp, 307.0, 375.0);
    default: return checked(em.m_ChaCurr, &C_31XPCICHACURRCALIBRATION::m_dResult);
  }
}

}  // namespace

C_EmCalibrationDialog::C_EmCalibrationDialog(C_31XPCIEMCALIBRATION& em, HWND parent)
    : C_CorePciBaseDialog(IDD_EM_CALIBRATION, uicore::wrap(em), parent), m_em(em) {
  m_bLocalModeNeeded = 1;
  C_COREINIFILE ini = kp31xen::vardo_ini();
  // Other code tests the words with == 1, so a nonzero ini value becomes 1; a missing key leaves
  // the step off. The leading :: picks the table, since plain kSteps is the class's count.
  for (int i = 0; i < kSteps; ++i) m_em.m_nWorkWords[i] = ini.GETPROFILEINT(kSection, ::kSteps[i].key, 0) ? 1 : 0;
}

BOOL C_EmCalibrationDialog::OnInitDialog() {
  const BOOL result = C_CorePciBaseDialog::OnInitDialog();
  UseFixedFont(IDC_EM_INFO);
  // Run is always there to press.
  EnableWindow(GetDlgItem(IDOK), TRUE);
  return result;
}

BYTE C_EmCalibrationDialog::RunDefaults() {
  C_31XPCISPECIALFACTORYSET& defaults = m_em.m_FactorySet;
  // SETACTION switches the bit over; every run must restore the defaults.
  if (!defaults.ISACTION(kDefaultsAction)) defaults.SETACTION(kDefaultsAction);
  kp31xen::status(GetTitle(), "Writing to ME...");
  const BOOL ok = defaults.SETDATATOPHONE();
  kp31xen::status_clear();
  if (!ok) kp31xen::app().PromptError(defaults.GETSTATUSINDEX(), GetTitle(), 0);
  return ok ? kDone : kFailed;
}

// Returns kFailed when a phone access fails, kNotSaved when the value was out of range or the user
// declined, and kDone only for a value written to the phone.
BYTE C_EmCalibrationDialog::RunMeasurement(int step) {
  const Measure m = measure(m_em, step);
  C_31XUiDllApp& app = kp31xen::app();
  kp31xen::status(GetTitle(), "Setting tuning on...");
  m.tune_start();
  BOOL ok = m.object->SETTUNEON();
  kp31xen::status_clear();
  if (ok) {
    kp31xen::status(GetTitle(), "Reading from ME...");
    ok = m.object->GETDATAFROMPHONE();
    kp31xen::status_clear();
  }
  if (!ok) {
    app.PromptError(m.object->GETSTATUSINDEX(), GetTitle(), 0);
    m_em.m_nWorkBytes[step] = kFailed;
    UpdateData(false);
    return kFailed;
  }
  // Provisional, so that the reading is on screen while the question below is open; OnOK replaces
  // it with the returned result.
  m_em.m_nWorkBytes[step] = kDone;
  UpdateData(false);
  // `saved` starts true so that a value never sent does not count as a failed write.
  bool save = false, saved = true;
  if (m.in_range()) {
    save = IsDlgButtonChecked(hwnd_, IDC_EM_NO_CONFIRMATION) == BST_CHECKED ||
           app.PromptYesNo(::kSteps[step].confirm, GetTitle());
    if (save) {
      kp31xen::status(GetTitle(), "Writing to ME...");
      saved = m.object->SETDATATOPHONE() != FALSE;
      kp31xen::status_clear();
      if (!saved) app.PromptError(m.object->GETSTATUSINDEX(), GetTitle(), 0);
    }
  } else {
    app.PromptError(::kSteps[step].limit, GetTitle(), 0);
  }
  // Once the reading has succeeded, tuning is switched off on every path: out of range, declined
  // or failed write.
  kp31xen::status(GetTitle(), "Setting tuning off...");
  ok = m.object->SETTUNEOFF();
  kp31xen::status_clear();
  if (!ok) app.PromptError(m.object->GETSTATUSINDEX(), GetTitle(), 0);
  if (!ok || !saved) return kFailed;
  return save ? kDone : kNotSaved;
}

void C_EmCalibrationDialog::OnOK() {
  m_nLines = 1;
  UpdateData(true);
  for (int i = 0; i < kSteps; ++i) {
    if (m_em.m_nWorkWords[i] != 1) continue;
    // Two lines are the most a step prints, and the initial 1 is the empty line after the last
    // break. Three steps give 7.
    m_nLines += 2;
    m_em.m_nWorkBytes[i] = kFailed;
    m_em.m_nWorkBytes[i] = i == 0 ? RunDefaults() : RunMeasurement(i);
    UpdateData(false);
    // kNotSaved does not end the run.
    if (m_em.m_nWorkBytes[i] == kFailed) break;
  }
}

std::string C_EmCalibrationDialog::InfoText() {
  std::string text;
  for (int i = 0; i < kSteps; ++i) {
    const BYTE result = m_em.m_nWorkBytes[i];
    // A byte above kNotSaved is no result and prints nothing.
    if (m_em.m_nWorkWords[i] != 1 || result > kNotSaved) continue;
    text += ::kSteps[i].label;
    text += result == kFailed ? "FAIL \r\n" : "OK \r\n";
    if (i == 0) continue;
    text += "\t";
    text += ::kSteps[i].value_label;
    text += kp31xen::text_f(result == kNotSaved ? "%4.0lf : Not saved\r\n" : "%4.0lf\r\n", measure(m_em, i).value());
  }
  return text;
}

void C_EmCalibrationDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  if (dx.Saving()) {
    for (int i = 0; i < kSteps; ++i) {
      m_em.m_nWorkWords[i] = IsDlgButtonChecked(hwnd_, IDC_EM_STEP_FIRST + i) == BST_CHECKED ? 1 : 0;
    }
    return;
  }
  for (int i = 0; i < kSteps; ++i) {
    if (m_em.m_nWorkWords[i] == 1) CheckDlgButton(hwnd_, IDC_EM_STEP_FIRST + i, BST_CHECKED);
  }
  SetDlgItemText(hwnd_, IDC_EM_INFO, InfoText().c_str());
  // New text puts the view back at the top, so the scroll is the full distance: 7 counted lines
  // move it down by 2.
  if (m_nLines > kVisibleLines) SendDlgItemMessage(IDC_EM_INFO, EM_LINESCROLL, 0, m_nLines - kVisibleLines);
}

void C_EmCalibrationDialog::OnDestroy() {
  C_CorePciBaseDialog::OnDestroy();
  // Ticks changed since the last run exist only on screen until they are read back here.
  UpdateData(true);
  kp31xen::IntKeys keys;
  for (int i = 0; i < kSteps; ++i) keys.emplace_back(::kSteps[i].key, m_em.m_nWorkWords[i] == 1 ? 1 : 0);
  kp31xen::save_defaults(kSection, keys, GetTitle());
}
