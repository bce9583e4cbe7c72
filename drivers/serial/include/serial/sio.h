// The serial port library: interrupt-driven receive and transmit rings for up
// to four PC serial ports, optional RTS/CTS flow control, line-status
// reporting and a UART type test.
#pragma once

#include <plat/types.h>

namespace serial {

// Results: 0 or a count for success, else one of these.
inline constexpr int SIO_BAD_PORT = -30001;        // port number outside 0..3
inline constexpr int SIO_ALREADY_OPEN = -30002;
inline constexpr int SIO_NOT_OPEN = -30003;
inline constexpr int SIO_NO_MEMORY = -30004;       // no memory for a ring
inline constexpr int SIO_NO_UART = -30010;         // no such identifier, or no UART answering
inline constexpr int SIO_BAD_FORMAT = -30013;      // data bits, stop bits, parity or bit rate
inline constexpr int SIO_NO_VECTOR = -30014;       // no interrupt vector to save, or a line not served
inline constexpr int SIO_NULL_BUFFER = -30015;

struct SioParams {
  BYTE id = 0;          // the port record's identifier (1..4 for COM1..COM4)
  WORD base = 0;        // 0 keeps the record's
  BYTE irq = 0;         // 0 keeps the record's; lines 2, 3, 4, 5 and 7 are served
  DWORD bit_rate = 9600;
  int data_bits = 8;    // 5..8
  int parity = 0;       // 0..7, the line-control register's bits 3..5
  int stop_bits = 0;    // 0: 1 stop bit, 1: 2 stop bits, 2: 1.5 (5 data bits only)
  bool fifo = true;
  int flow = 0;         // 1: RTS/CTS
  int rts_off = 0;      // RTS drops when the receive ring's free room falls below this
  int rts_on = 0;       // and rises again when its fill falls below this
  int rx_size = 1024;   // at least 100
  int tx_size = 1024;   // at least 100
};

struct SioInfo {
  int port;
  BYTE id;
  WORD base;
  int irq;
  int data_bits;
  int parity;
  int stop_bits;
  DWORD bit_rate;  // read back from the divisor
  int rts_off, rts_on;
  int rx_size, tx_size;
};

// Status flags of sio_status_get.
inline constexpr int SIO_TX_PENDING = 0x40, SIO_RX_AVAILABLE = 0x20;
inline constexpr int SIO_DTR = 0x100, SIO_RTS = 0x200, SIO_RI = 0x400, SIO_DCD = 0x800,
                     SIO_CTS = 0x1000, SIO_DSR = 0x2000;

// UART types of sio_uart_type_get.
enum : int { SIO_UART_NONE = 0, SIO_UART_8250 = 1, SIO_UART_16450 = 2, SIO_UART_16550 = 4, SIO_UART_16550A = 5 };

int sio_open(const SioParams& p);
int sio_close(int port);
int sio_read(int port, BYTE* buffer, int count);
int sio_write(int port, const BYTE* bytes, int count);
int sio_status_get(int port, SioInfo* out);
int sio_uart_type_get(WORD base);

}  // namespace serial
