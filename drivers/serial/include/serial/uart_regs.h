// The registers of a PC UART, as offsets from its base.
#pragma once

namespace serial::uart {

inline constexpr int RBR = 0, THR = 0, DLL = 0;
inline constexpr int IER = 1, DLM = 1;
inline constexpr int IIR = 2, FCR = 2;
inline constexpr int LCR = 3;
inline constexpr int MCR = 4;
inline constexpr int LSR = 5;
inline constexpr int MSR = 6;
inline constexpr int SCR = 7;

// Line status.
inline constexpr unsigned LSR_DR = 0x01, LSR_OE = 0x02, LSR_THRE = 0x20, LSR_TEMT = 0x40;
inline constexpr unsigned LSR_ERRORS = 0x9E;  // overrun, parity, framing, break, FIFO error
// Modem control.
inline constexpr unsigned MCR_DTR = 0x01, MCR_RTS = 0x02, MCR_OUT2 = 0x08, MCR_LOOP = 0x10;
// Modem status.
inline constexpr unsigned MSR_DDCD = 0x08, MSR_CTS = 0x10, MSR_DSR = 0x20, MSR_DCD = 0x80;

}  // namespace serial::uart
