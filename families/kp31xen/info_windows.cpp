/*
 * Fills two information windows whenever an exchange loads them, before the base class gets its
 * turn. For Quick Info, the state of the main, RF and band objects is first gathered into a plain
 * record, from which the window-free rules make the title and the list lines. For the phone
 * identity, twenty items are joined into one text that the base then exchanges. A saving exchange
 * gathers nothing and goes straight to the base.
 */
#include "info_windows.h"

#include "app.h"
#include "info_ids.h"

#include <plat/window.h>

#include <cstring>

C_QuickInfoDialog::C_QuickInfoDialog(HWND parent) : C_CoreQuickInfoDialog(parent, IDD_QUICK_INFO) {}

std::string C_QuickInfoDialog::GetTitle() { return "InfoWindow"; }

// The RF view needs both local mode and an RF object. Otherwise the function returns early with
// the identity fields set and the RF fields at their defaults, so `rf` is not used while it is
// null.
kp31xen::QuickInfoFacts C_QuickInfoDialog::Facts() {
  C_31XPCIMAIN& main = kp31xen::app().Main();
  C_31XUiDllWin* window = kp31xen::window();
  kp31xen::QuickInfoFacts f;
  f.dual_band = std::strcmp(main.GETPHONEDESIGNATOR(), kp31xen::kDualBand) == 0;
  if (f.dual_band && window) f.band = window->BandObject().GETBAND();
  C_31XPCIRF* rf = window ? window->Rf() : nullptr;
  f.rf_view = main.ISLOCALMODE() && rf;
  if (!f.rf_view) {
    f.phone_version = main.GETPHONEVERSION();
    f.serial_number = main.GETSERIALNUMBER();
    f.sim_lock = main.ISSIMLOCKON() != 0;
    return f;
  }
  f.tx = rf->ISTX() != 0;
  f.continuous = rf->ISCONTMODE() != 0;
  f.power_level = rf->GETTXPOWERLEVEL();
  f.power_level_base = rf->GETTXPOWERLEVELBASE();
  f.power_level_test = rf->GETTXPOWERLEVELTEST();
  f.data_type = rf->GETTXDATATYPE();
  f.cont_channel = rf->GETCONTMODECHANNEL();
  f.channel = rf->GETCHANNEL();
  f.monitoring_channel = rf->GETMONITORINGCHANNEL();
  // The direction decides the frequency of all three channels: while transmitting, the monitoring
  // channel is also given as a transmit frequency.
  auto mhz = [&](WORD channel) { return f.tx ? rf->GETTXFREQUENCY(channel) : rf->GETRXFREQUENCY(channel); };
  f.cont_mhz = mhz(f.cont_channel);
  f.channel_mhz = mhz(f.channel);
  f.monitoring_mhz = mhz(f.monitoring_channel);
  f.afc = rf->GETAFCVALUE();
  f.agc_abs = rf->GETAGCABSVALUE();
  f.agc_db = rf->GETAGCDBVALUE();
  f.front_end = rf->GETAGCFRONTEND() ? 1 : 0;
  return f;
}

void C_QuickInfoDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    HWND list = GetDlgItem(IDC_QUICK_INFO_LIST);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    const kp31xen::QuickInfoFacts facts = Facts();
    SetWindowText(hwnd_, kp31xen::quick_info_title(facts).c_str());
    for (const kp31xen::InfoLine& line : kp31xen::quick_info_lines(facts)) {
      const LRESULT index = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.text.c_str()));
      // The index comes from LB_ADDSTRING because a sorted list may put the line elsewhere than
      // last. LB_SETSEL works on a multiple-selection list box.
      if (line.highlighted) SendMessage(list, LB_SETSEL, TRUE, index);
    }
  }
  C_CoreQuickInfoDialog::DoDataExchange(dx);
}

std::string kp31xen::phone_id_text(C_31XPCIVIEWPHONEID& items) {
  C_CoreUiDllApp* app = GetUiApp();
  std::string text;
  for (int i = 0; i < 20; ++i) {
    text += app->LoadText(IDS_PHONE_ID_LABEL_FIRST + i);
    // GETSTATUSINDEX speaks for the object's current status, so the item's own status is put there
    // first. After the loop the object holds the status of the twentieth item.
    items.SETSTATUS(items.m_nStatus[i]);
    if (items.m_nStatus[i] != 0) text += app->GetErrorText(items.GETSTATUSINDEX());
    else text.append(items.m_szText[i], strnlen(items.m_szText[i], sizeof items.m_szText[i]));
    text += "\r\n";
  }
  return text;
}

C_PhoneIdInfoDialog::C_PhoneIdInfoDialog(HWND parent)
    : C_CorePhoneIdInfoDialog(uicore::wrap(*m_pPhoneId), parent, IDD_PHONE_ID_INFO) {}

void C_PhoneIdInfoDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) m_strIdentity = kp31xen::phone_id_text(*m_pPhoneId);
  C_CorePhoneIdInfoDialog::DoDataExchange(dx);
}
