// The window's flash commands: the whole phone or its post-programmable
// memory, each through the flash dialog over its own PPM and flash objects.
#include "app.h"
#include "flash_dialog.h"
#include "resource.h"

namespace {

void run_flash_dialog(WORD mode) {
  C_31XPCIPPM ppm;
  C_31XPCIFLASH flash;
  C_FlashPhoneDialog dialog(ppm, nullptr, mode, flash);
  dialog.DoModal();
}

}  // namespace

void C_31XUiDllWin::AddFlashCommands() {
  OnCommand(ID_FLASH_PHONE, [] { run_flash_dialog(C_FlashPhoneDialog::kFlash); });
  OnCommand(ID_POST_PROGRAMMING, [] { run_flash_dialog(C_FlashPhoneDialog::kPostProgramming); });
}
