// The multimedia timer services. Callbacks run like interrupts: at interrupt
// points, on the process clock.
#pragma once

#include <plat/types.h>

using MMRESULT = UINT;
inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT TIMERR_NOCANDO = 97;

inline constexpr UINT TIME_ONESHOT = 0x0000;
inline constexpr UINT TIME_PERIODIC = 0x0001;

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};

using LPTIMECALLBACK = void (*)(UINT id, UINT msg, DWORD user, DWORD dw1, DWORD dw2);

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
// Returns the timer id, or 0 on failure.
UINT timeSetEvent(UINT delay_ms, UINT resolution_ms, LPTIMECALLBACK callback, DWORD user, UINT flags);
MMRESULT timeKillEvent(UINT id);
