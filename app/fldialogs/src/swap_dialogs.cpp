/*
 * The swap dialog records the exchange of one phone for another in a log; a second, small dialog
 * edits the centre id. The swap dialog works in three steps, first serial, second serial and text,
 * and the field that receives the focus sets the step. OK reads a serial from the phone in the
 * first two steps and appends the record in the third. Controls and buffer_ are kept equal by
 * TransferData, so typed input has to be fetched before buffer_ is changed and shown again.
 */
#include <fldialogs/swap_dialogs.h>

#include <fldialogs/fl_ids.h>

#include <app/settings.h>
#include <app/trace.h>
#include <faultlog/logger.h>
#include <plat/clock.h>

#include <cstring>

namespace fl {
namespace {

constexpr const char* kErrorTitle = "Vardo Error";
constexpr const char* kSerialPicture = "{###############},{@@@@@######}";

// The serial-number check, which leaves an empty field to the step logic.
class SerialPicture : public plat::fw::Validator {
 public:
  SerialPicture(HINSTANCE module, const std::string& caption, const std::string& message)
      : picture_(nullptr, module, kSerialPicture, caption, message) {}
  bool IsValid(const std::string& text) override { return text.empty() || picture_.IsValid(text); }
  void Error(HWND control) override { picture_.Error(control); }

 private:
  C_PictureValidator picture_;
};

// Cuts the text to size - 1 characters and always ends it with a null, which strncpy does not do
// for a text that is too long. size must be at least 1.
void Copy(char* out, std::size_t size, const std::string& text) {
  std::strncpy(out, text.c_str(), size - 1);
  out[size - 1] = '\0';
}

}  // namespace

std::string C_ZAPSSwap::ShownDate(const std::tm& date) {
  static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  char out[30];
  // The month is brought into 0 to 11 before it is used as an index, also for negative values: -1
  // gives (-1 + 12) % 12 = 11, December. tm_year counts from 1900.
  std::snprintf(out, sizeof out, "%d %s %d", date.tm_mday, months[(date.tm_mon % 12 + 12) % 12],
                date.tm_year + 1900);
  return out;
}

// today_ is taken once here, so the date shown and the date recorded agree even if the dialog
// stays open past midnight.
C_ZAPSSwap::C_ZAPSSwap(HWND parent, const Services& services)
    : VTDialog(parent, IDD_FL_SWAP, services.module), services_(services), today_(plat::clk::local_time()) {
  first_ = std::make_unique<plat::fw::Edit>(this, IDC_SWAP_FIRST, sizeof buffer_.first);
  second_ = std::make_unique<plat::fw::Edit>(this, IDC_SWAP_SECOND, sizeof buffer_.second);
  text_ = std::make_unique<plat::fw::Edit>(this, IDC_SWAP_TEXT, sizeof buffer_.text);
  date_ = std::make_unique<plat::fw::Edit>(this, IDC_SWAP_DATE, sizeof buffer_.date);
  hint_ = std::make_unique<plat::fw::Edit>(this, IDC_SWAP_HINT, sizeof buffer_.hint);
  SetTransferBuffer(&buffer_);
  OnCommand(IDOK, [this] { CmSwapOk(); });
  OnNotify(IDC_SWAP_FIRST, EN_SETFOCUS, [this] { SetSwapStep(0); });
  OnNotify(IDC_SWAP_SECOND, EN_SETFOCUS, [this] { SetSwapStep(1); });
  OnNotify(IDC_SWAP_TEXT, EN_SETFOCUS, [this] { SetSwapStep(2); });
}

C_ZAPSSwap::~C_ZAPSSwap() = default;

void C_ZAPSSwap::SetupWindow() {
  const std::string caption = services_.String(8195), message = services_.String(8196);
  first_->SetValidator(std::make_unique<SerialPicture>(services_.module, caption, message));
  second_->SetValidator(std::make_unique<SerialPicture>(services_.module, caption, message));
  buffer_ = Buffer{};
  Copy(buffer_.date, sizeof buffer_.date, ShownDate(today_));
  VTDialog::SetupWindow();  // shows the buffer
  SetSwapStep(0);
}

void C_ZAPSSwap::SetSwapStep(int step) {
  // The typed text is fetched first, because the Set below writes the whole buffer back and would
  // otherwise replace it with older contents.
  TransferData(plat::fw::Transfer::Get);
  step_ = step;
  // The hint strings are numbered in step order, so steps 0 to 2 use 8210 to 8212.
  Copy(buffer_.hint, sizeof buffer_.hint, services_.String(static_cast<UINT>(8210 + step)));
  TransferData(plat::fw::Transfer::Set);
}

// Returns false and leaves serial alone if no reader is set or the reading fails.
bool C_ZAPSSwap::ReadPhoneSerial(std::string& serial) {
  if (!services_.read_phone_record) return false;
  char record[kFaultLogPhoneDataSize] = {};
  if (!services_.read_phone_record(record)) return false;
  // The serial starts at byte 14 of the record. strnlen stops after 17 bytes, since the field may
  // be filled to its end without a null.
  serial.assign(record + 14, strnlen(record + 14, 17));
  return true;
}

void C_ZAPSSwap::Error(UINT text) {
  services_.prompts.Message(kTemplateError, kErrorTitle, services_.String(text), 0);
}

// mine must have room for 16 bytes, the null included. If no phone can be read, the typed serial
// stays and the focus moves on all the same, so serials can also be entered by hand. A serial
// equal to the other phone's is reported and not taken over.
void C_ZAPSSwap::ReadSerialInto(char* mine, const char* other, int next_focus) {
  std::string serial;
  if (ReadPhoneSerial(serial)) {
    if (serial != other)
      Copy(mine, 16, serial);
    else
      Error(8190);
  }
  // This must come before the focus moves: the next field's EN_SETFOCUS runs SetSwapStep, which
  // fetches the controls into buffer_ and would overwrite the serial just read.
  TransferData(plat::fw::Transfer::Set);
  ::SetFocus(GetDlgItem(next_focus));
}

// Returns true only after the record has been appended. Each handled exception shows its own
// message and ends in false, which keeps the dialog open; other exception types pass on to the
// caller.
bool C_ZAPSSwap::Append() {
  ZAPSFileDataRecord swap;
  swap.first_serial = buffer_.first;
  swap.second_serial = buffer_.second;
  swap.text = buffer_.text;
  swap.date = today_;
  // A ';' or a line break would add fields to the line and spoil the log.
  if (!IsSwapFieldText(swap.first_serial) || !IsSwapFieldText(swap.second_serial) || !IsSwapFieldText(swap.text)) {
    Error(8198);
    return false;
  }
  char logs[81] = {};
  C_IniReader().ReadDirectory("Logs", logs, sizeof logs);
  try {
    AppendSwapRecord(logs, swap, today_);
    return true;
  } catch (const ZAPSIniFileExcept&) {
    Error(8194);
  } catch (const ZAPSReadExcept&) {
    Error(8191);
  } catch (const ZAPSFormatExcept&) {
    Error(8193);
  } catch (const ZAPSWriteExcept&) {
    Error(8192);
  } catch (const ZAPSOrphanTempExcept&) {
    Error(8197);
  }
  return false;
}

void C_ZAPSSwap::CmSwapOk() {
  // Brings what was typed into buffer_ before the steps compare serials or test for empty fields.
  TransferData(plat::fw::Transfer::Get);
  switch (step_) {
    case 0:
      ReadSerialInto(buffer_.first, buffer_.second, IDC_SWAP_SECOND);
      return;
    case 1:
      ReadSerialInto(buffer_.second, buffer_.first, IDC_SWAP_TEXT);
      return;
    case 2:
      // The focus goes to the first empty field, and through EN_SETFOCUS the step follows it. With
      // the first serial missing, the next OK therefore reads a phone again instead of appending.
      if (!*buffer_.first) {
        ::SetFocus(GetDlgItem(IDC_SWAP_FIRST));
      } else if (!*buffer_.second) {
        ::SetFocus(GetDlgItem(IDC_SWAP_SECOND));
      } else if (!*buffer_.text) {
        ::SetFocus(GetDlgItem(IDC_SWAP_TEXT));
      } else if (CanClose() && Append()) {
        CloseDialog(IDOK);
      }
      // After a failed append the input stays for another try.
      return;
    default:
      CloseDialog(IDOK);
  }
}

C_ZAPSSwpConf::C_ZAPSSwpConf(HWND parent, const Services& services)
    : VTDialog(parent, IDD_FL_CENTRE, services.module), services_(services) {
  OnCommand(IDOK, [this] { CmCentreOk(); });
}

void C_ZAPSSwpConf::SetupWindow() {
  VTDialog::SetupWindow();
  // The limit equals the length CmCentreOk reads back, so nothing the user types is cut off there.
  SendDlgItemMessage(IDC_CENTRE_ID, EM_LIMITTEXT, 30);
  SetItemText(GetHandle(), IDC_CENTRE_ID, ReadCentreId());
}

void C_ZAPSSwpConf::CmCentreOk() {
  const std::string id = ItemText(GetHandle(), IDC_CENTRE_ID, 30);
  // The id must pass the same text check as the fields of a swap record. If the check or the write
  // fails, a message is shown and the dialog stays open with the input.
  if (!IsSwapFieldText(id)) {
    services_.prompts.Message(kTemplateError, kErrorTitle, services_.String(8198), 0);
    return;
  }
  if (!WriteCentreId(id)) {
    services_.prompts.Message(kTemplateError, kErrorTitle, services_.String(8208), 0);
    return;
  }
  CloseDialog(IDOK);
}

}  // namespace fl
