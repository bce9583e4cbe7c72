// The network settings dialog's Brisk Messages buttons: the phone's messages
// read into a .bkm file, and a file written back to the phone it came from.
// A file a customer brings is checked whole before anything is sent.
#include "brisk_messages.h"
#include "files/file_io.h"
#include "network_dialog.h"

#include <uicore/app.h>
#include <uicore/choosers.h>

#include <plat/path.h>
#include <plat/window.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

namespace bkm = rq::bkm;
using rpab34en::brisk::Outcome;

constexpr int kBriskSave = 1145, kBriskLoad = 1146;
constexpr UINT kStrOverwrite = 32303, kStrFileError = 11002, kStrOtherPhone = 13646, kStrNotToFile = 13647,
               kStrNotToPhone = 13648;
constexpr const char* kProgressCaption = "Brisk messages";

// The chooser of both buttons: an open dialog whose overwrite question the
// save asks itself, since an open dialog never does. It keeps the current
// directory, which the station's own directories are named from.
constexpr uicore::Chooser kBriskFile{false, "bkm", "default.bkm", 0x000A,
                                     "User Files (*.bkm) | *.bkm |All Files (*.*) | *.* ||"};

// While the phone works the dialog takes no input and a message window says
// what is going on; afterwards the dialog is active again.
class Busy {
 public:
  Busy(HWND dialog, const char* text) : dialog_(dialog) {
    EnableWindow(dialog_, FALSE);
    message_ = std::make_unique<C_CoreMessageDialog>(dialog_, kProgressCaption, text);
  }
  ~Busy() {
    message_.reset();
    EnableWindow(dialog_, TRUE);
    SetActiveWindow(dialog_);
  }

 private:
  HWND dialog_;
  std::unique_ptr<C_CoreMessageDialog> message_;
};

// A failure's prompt: the phone's when a request failed or was refused, the
// file's otherwise.
void report(UINT phone_prompt, bool phone) { GetUiApp()->PromptError(phone ? phone_prompt : kStrFileError, "", 0); }

bool writable(const std::string& path) { return ::access(plat::path::to_host(path).c_str(), W_OK) == 0; }

}  // namespace

void C_RQNetworkSettingsDialog::SaveBriskMessages() {
  std::string path;
  if (!uicore::choose_file(hwnd_, kBriskFile, &path)) return;
  C_CoreUiDllApp* app = GetUiApp();
  const bool existed = plat::path::exists(path);
  if (existed && writable(path) && !app->PromptYesNo(kStrOverwrite, "")) return;

  if (!m_network.GETIMEIFROMPHONE()) return report(kStrNotToFile, true);
  // A file whose IMEI cannot be told apart from another phone's is no use.
  if (std::strlen(m_network.m_szImei) < bkm::kImeiMin) return report(kStrNotToFile, true);
  // The file must take the messages before the phone is asked for them; an
  // old file stays as it is until they are all read.
  std::FILE* probe = plat::path::fopen(path, "ab");
  if (!probe) return report(kStrNotToFile, false);
  std::fclose(probe);

  bkm::Content content;
  content.imei = m_network.m_szImei;
  Outcome read;
  {
    Busy busy(hwnd_, "Please be patient!\r\nReading Brisk Messages from phone and saving to file...");
    read = rpab34en::brisk::read_from_phone(m_network, content);
  }
  const auto file = read == Outcome::kDone ? bkm::encode(content) : std::nullopt;
  if (!file) {
    // Nothing half-read is left behind as if it were a saved file.
    if (!existed) plat::path::remove_file(path);
    return report(kStrNotToFile, true);
  }
  if (!rq::files::write_whole(path, *file, false)) {
    // The empty file made to try the name goes too; an old one is untouched.
    if (!existed) plat::path::remove_file(path);
    report(kStrNotToFile, false);
  }
}

void C_RQNetworkSettingsDialog::LoadBriskMessages() {
  std::string path;
  if (!uicore::choose_file(hwnd_, kBriskFile, &path)) return;
  const auto bytes = rq::files::read_whole(path);
  const auto content = bytes ? bkm::decode(*bytes) : std::nullopt;
  if (!content) return report(kStrNotToPhone, false);
  if (!m_network.GETIMEIFROMPHONE()) return report(kStrNotToPhone, true);
  if (content->imei != m_network.m_szImei) {
    GetUiApp()->PromptError(kStrOtherPhone, "", 0);
    return report(kStrNotToPhone, false);
  }
  Outcome written;
  {
    Busy busy(hwnd_, "Please be patient!\r\nWriting Brisk Messages from file and saving to phone...");
    written = rpab34en::brisk::write_to_phone(m_network, *content);
  }
  if (written != Outcome::kDone) report(kStrNotToPhone, true);
}

namespace rpab34en {

void add_brisk_buttons(C_RQNetworkSettingsDialog& dialog) {
  dialog.OnCommand(kBriskSave, [&dialog] { dialog.SaveBriskMessages(); });
  dialog.OnCommand(kBriskLoad, [&dialog] { dialog.LoadBriskMessages(); });
}

}  // namespace rpab34en
