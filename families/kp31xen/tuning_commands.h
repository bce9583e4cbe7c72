// The window's commands of the tuning, measurement and test dialogs.
#pragma once

class C_31XUiDllWin;

namespace kp31xen {

// Adds the commands to the window's table.
void add_tuning_commands(C_31XUiDllWin& window);

}  // namespace kp31xen
