// The frame's two cursors while the station works and afterwards.
#pragma once

#include <plat/module.h>
#include <plat/window.h>

namespace app {

inline void WaitCursor() { SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_WAIT))); }
inline void ArrowCursor() { SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW))); }

}  // namespace app
