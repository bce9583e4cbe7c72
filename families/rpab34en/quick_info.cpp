// The Quick Info window: the RF state while the phone is in local mode,
// else a short summary of the phone.
#include "app.h"
#include "dialogs.h"
#include "resource.h"

C_RQQuickInfoDialog::C_RQQuickInfoDialog() : C_CoreQuickInfoDialog(nullptr, IDD_QUICK_INFO) {}

std::string C_RQQuickInfoDialog::GetTitle() { return "InfoWindow"; }

void C_RQQuickInfoDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (dx.Saving()) return;
  C_RQPCIMAIN& main = rpab34en::app().Main();
  // Without a main window there is no RF object either; the summary is then shown even in local
  // mode.
  C_RQPCIRF* rf = rpab34en::window() ? rpab34en::window()->Rf() : nullptr;
  std::vector<rpab34en::InfoLine> lines;
  if (main.ISLOCALMODE() && rf) {
    SetWindowText(hwnd_, "RF Information");
    const bool tx = rf->ISTX() != 0;
    // A channel's frequency depends on the direction, so all three channels are converted for the
    // unit now in use, transmitter or receiver.
    const auto mhz = [rf, tx](WORD channel) { return tx ? rf->GETTXFREQUENCY(channel) : rf->GETRXFREQUENCY(channel); };
    // The values are matched to RfView's members by position alone. Neighbours of the same type
    // can be swapped without a compile error, so a change to the struct's order must be made here
    // too. The last flag is false for the project without AGC.
    const rpab34en::RfView view{tx,
                                rf->ISCONTMODE() != 0,
                                rf->GETTXPOWERLEVEL(),
                                rf->GETTXPOWERLEVELBASE(),
                                rf->GETTXPOWERLEVELTEST(),
                                rf->GETTXDATATYPE(),
                                rf->GETCONTMODECHANNEL(),
                                rf->GETCHANNEL(),
                                rf->GETMONITORINGCHANNEL(),
                                mhz(rf->GETCONTMODECHANNEL()),
                                mhz(rf->GETCHANNEL()),
                                mhz(rf->GETMONITORINGCHANNEL()),
                                rf->GETAGCDBVALUE(),
                                rf->GETAFCVALUE(),
                                rf->GETANTENNAPATH(),
                                rpab34en::project() != rpab34en::kTraits.no_agc_project};
    lines = rpab34en::rf_info_lines(view);
  } else {
    SetWindowText(hwnd_, "Quick Info");
    lines = rpab34en::quick_info_lines(main.GETPHONEVERSION(), main.GETSERIALNUMBER(), main.GETCELLULARTYPE(),
                                       main.ISSIMLOCKON() != 0);
  }
  HWND list = GetDlgItem(IDC_QUICK_INFO_LIST);
  // Each refresh rebuilds the list from empty; otherwise the lines would pile up.
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const rpab34en::InfoLine& line : lines) {
    // The list box answers with the position the line took, so the right line is selected even if
    // the list sorts its entries.
    const LRESULT index = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.text.c_str()));
    if (line.marked) SendMessage(list, LB_SETSEL, TRUE, index);
  }
}
