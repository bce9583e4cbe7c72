/*
 * Moves serial data between callers and up to four UARTs through a receive and a transmit ring per
 * port. sio_open checks the settings, programs the UART and hooks the interrupt line; from then on
 * the line's handler fills the receive ring and empties the transmit ring, while sio_read and
 * sio_write work on the other ends. The handler shares the rings, so callers move bytes with
 * interrupts off. A port counts as open while its transmit ring has a size.
 */
#include <plat/clock.h>
#include <plat/pc.h>
#include <serial/irq_line.h>
#include <serial/sio.h>
#include <serial/uart_regs.h>

#include <memory>
#include <new>

namespace serial {
namespace {

using namespace uart;

constexpr int kPorts = 4;
constexpr int kMinRing = 100;
constexpr int kPasses = 10000;
constexpr BYTE kMcrOpen = 0x0F;      // DTR, RTS, OUT1, OUT2
constexpr BYTE kMcrRtsOff = 0x0D;    // the same without RTS
constexpr BYTE kRingOverflow = 0x01;
constexpr BYTE kInterruptTrouble = 0xFF;

// The count tells a full ring from an empty one, since r equals w in both cases.
struct Ring {
  std::unique_ptr<BYTE[]> buf;
  int size = 0, count = 0, r = 0, w = 0;

  bool alloc(int n) {
    buf.reset(new (std::nothrow) BYTE[n]);
    size = buf ? n : 0;
    count = r = w = 0;
    return buf != nullptr;
  }
  void release() {
    buf.reset();
    size = count = r = w = 0;
  }
  bool put(BYTE b) {
    if (count == size) return false;
    buf[w] = b;
    w = (w + 1) % size;
    ++count;
    return true;
  }
  // The caller must have seen a count above 0; nothing is checked here.
  BYTE take() {
    const BYTE b = buf[r];
    r = (r + 1) % size;
    --count;
    return b;
  }
  void clear() { count = r = w = 0; }
};

struct Port {
  Port(BYTE i, WORD b, int q) : id(i), base(b), irq(q) {}
  BYTE id;
  WORD base;
  int irq;
  BYTE lcr = 0;
  // Gathered until sio_status_get clears them; a new error makes the next read report again.
  BYTE errors = 0;
  bool errors_reported = false;
  BYTE msr = 0;
  Ring tx, rx;
  int rts_off = 0, rts_on = 0;
  int flow = 0;
  int burst = 1;
  int data_bits = 8, parity = 0, stop_bits = 0;
  bool open() const { return tx.size != 0; }
};

Port ports[kPorts] = {{1, 0x3F8, 4}, {2, 0x2F8, 3}, {3, 0x3E8, 4}, {4, 0x2E8, 3}};

// One entry per served interrupt line; the first open on a line hooks it.
struct LineHook {
  int users = 0;
  InterruptHandler old = nullptr;
};
LineHook hooks[8];

BYTE in(WORD base, int r) { return inp(static_cast<WORD>(base + r)); }
void out(WORD base, int r, BYTE v) { outp(static_cast<WORD>(base + r), v); }
BYTE in(const Port& p, int r) { return in(p.base, r); }
void out(const Port& p, int r, BYTE v) { out(p.base, r, v); }

bool served(int irq) { return irq == 2 || irq == 3 || irq == 4 || irq == 5 || irq == 7; }

int divisor_of(DWORD rate) {
  switch (rate) {
    case 1200: return 96;
    case 2400: return 48;
    case 4800: return 24;
    case 9600: return 12;
    case 19200: return 6;
    case 38400: return 3;
    case 57600: return 2;
    case 115200: return 1;
    default: return 0;
  }
}

void add_errors(Port& p, BYTE bits) {
  if (!bits) return;
  p.errors |= bits;
  p.errors_reported = false;
}

// Serves one pending cause per pass until IIR reads 1, nothing pending. The mask drops the FIFO
// bits: 0xC4 becomes 0x04, received data. The pass limit keeps a UART that goes on asking from
// holding the CPU.
void sio_isr(Port& p) {
  int pass = 0;
  for (; pass < kPasses; ++pass) {
    const BYTE iir = in(p, IIR) & 0x0F;
    if (iir == 0x01) break;
    switch (iir) {
      case 0x00: p.msr = in(p, MSR); break;
      case 0x02:
        // With the ring empty nothing is written, and transmission rests until sio_write hands
        // over a first byte.
        for (int i = 0; i < p.burst && p.tx.count > 0; ++i) out(p, THR, p.tx.take());
        break;
      case 0x04:
      case 0x0C:
        for (;;) {
          const BYTE lsr = in(p, LSR);  // reading it clears the errors: keep them
          add_errors(p, lsr & LSR_ERRORS);
          if (!(lsr & LSR_DR)) break;
          const BYTE b = in(p, RBR);
          if (!p.rx.put(b)) add_errors(p, kRingOverflow);
          // With a ring of 1024 and rts_off 100, RTS drops at a fill of 925, as 99 places are
          // left.
          if (p.flow == 1 && p.rx.size - p.rx.count < p.rts_off) out(p, MCR, kMcrRtsOff);
        }
        break;
      case 0x06: add_errors(p, in(p, LSR) & LSR_ERRORS); break;
      default: add_errors(p, kInterruptTrouble); return;
    }
  }
  if (pass == kPasses) add_errors(p, kInterruptTrouble);
}

// The interrupt entry of one line: serves every open port on it, with the
// other lines of the first controller masked meanwhile.
template <int Irq>
void line_entry() {
  const BYTE imr = inp(0x21);
  outp(0x21, static_cast<BYTE>(imr | ~(1u << Irq)));
  for (Port& p : ports)
    if (p.open() && p.irq == Irq) sio_isr(p);
  outp(0x21, imr);
  outp(0x20, 0x20);
}

InterruptHandler entry_of(int irq) {
  switch (irq) {
    case 2: return line_entry<2>;
    case 3: return line_entry<3>;
    case 4: return line_entry<4>;
    case 5: return line_entry<5>;
    default: return line_entry<7>;
  }
}

int check_port(int port) {
  if (port < 0 || port >= kPorts) return SIO_BAD_PORT;
  if (!ports[port].open()) return SIO_NOT_OPEN;
  return 0;
}

}  // namespace

int sio_open(const SioParams& prm) {
  int port = -1;
  for (int i = 0; i < kPorts; ++i)
    if (ports[i].id == prm.id) port = i;
  if (port < 0) return SIO_NO_UART;
  Port& p = ports[port];
  // Nothing of an open port is touched: neither its record nor its UART.
  if (p.open()) return SIO_ALREADY_OPEN;

  const WORD base = prm.base ? prm.base : p.base;
  const int irq = prm.irq ? prm.irq : p.irq;
  if (!served(irq)) return SIO_NO_VECTOR;
  const int div = divisor_of(prm.bit_rate);
  if (div == 0 || prm.data_bits < 5 || prm.data_bits > 8 || prm.parity < 0 || prm.parity > 7)
    return SIO_BAD_FORMAT;
  // Six to eight data bits take stop_bits 0 or 1; five take only 2.
  if (prm.data_bits >= 6 ? prm.stop_bits > 1 || prm.stop_bits < 0 : prm.stop_bits != 2) return SIO_BAD_FORMAT;
  if (prm.parity != 0 && prm.data_bits >= 8) return SIO_BAD_FORMAT;

  // Bit 7 of LCR puts the divisor latch at offsets 0 and 1. The largest divisor here is 96, so the
  // high byte is 0.
  out(base, LCR, 0x80);
  out(base, DLL, static_cast<BYTE>(div));
  out(base, DLM, 0);
  // Seven data bits, parity 3 and one stop bit give 2 | 0 | 0x18 = 0x1A; bit 7 is clear again,
  // which brings the data registers back.
  const BYTE lcr = static_cast<BYTE>((prm.data_bits - 5) | (prm.stop_bits ? 0x04 : 0) | prm.parity << 3);
  out(base, LCR, lcr);
  out(base, SCR, 0x55);
  if (in(base, SCR) != 0x55) return SIO_NO_UART;

  // On a line already hooked the vector is line_entry itself, so the handler saved by the first
  // open is used.
  const InterruptHandler old = hooks[irq].users ? hooks[irq].old : _dos_getvect(irq + 8u);
  if (!old) return SIO_NO_VECTOR;
  if (!p.rx.alloc(prm.rx_size < kMinRing ? kMinRing : prm.rx_size)) return SIO_NO_MEMORY;
  // Allocated last because its size marks the port open; a failure leaves the port closed.
  if (!p.tx.alloc(prm.tx_size < kMinRing ? kMinRing : prm.tx_size)) {
    p.rx.release();
    return SIO_NO_MEMORY;
  }
  p.base = base;
  p.irq = irq;
  p.lcr = lcr;
  p.data_bits = prm.data_bits;
  p.parity = prm.parity;
  p.stop_bits = prm.stop_bits;
  p.rts_off = prm.rts_off;
  p.rts_on = prm.rts_on;
  p.flow = prm.flow;
  p.errors = 0;
  p.errors_reported = false;

  NoInterrupts cli;
  if (prm.fifo && sio_uart_type_get(base) == SIO_UART_16550A) {
    // FIFOs on, with the receive interrupt at 8 bytes. The burst stays one below the 16 bytes the
    // transmit FIFO holds.
    out(p, FCR, 0x81);
    p.burst = 15;
  } else {
    out(p, FCR, 0);
    p.burst = 1;
  }
  // OUT2 gates the UART's interrupt onto the PC's line; without it the handler would not run.
  out(p, MCR, kMcrOpen);
  while (in(p, LSR) & LSR_DR) in(p, RBR);
  p.msr = in(p, MSR);
  if (hooks[irq].users++ == 0) {
    hooks[irq].old = old;
    _dos_setvect(irq + 8u, entry_of(irq));
  }
  unmask_line(irq_line(irq));
  out(p, IER, p.flow == 1 ? 0x0F : 0x07);
  return port;
}

int sio_close(int port) {
  if (const int r = check_port(port)) return r;
  Port& p = ports[port];
  NoInterrupts cli;
  // Ports can share a line, as 1 and 3 do on IRQ 4 by default, so it is masked and unhooked only
  // with its last user.
  if (--hooks[p.irq].users == 0) {
    mask_line(irq_line(p.irq));
    _dos_setvect(p.irq + 8u, hooks[p.irq].old);
  }
  out(p, IER, 0);
  out(p, MCR, 0);
  p.rx.release();
  p.tx.release();
  return 0;
}

int sio_read(int port, BYTE* buffer, int count) {
  if (const int r = check_port(port)) return r;
  if (!buffer) return SIO_NULL_BUFFER;
  Port& p = ports[port];
  int n = 0;
  while (n < count) {
    // Taken per byte, so that a long copy lets reception go on in between.
    NoInterrupts cli;
    if (p.rx.count == 0) break;
    buffer[n++] = p.rx.take();
  }
  if (p.flow == 1 && !(in(p, MCR) & MCR_RTS) && p.rx.count < p.rts_on) out(p, MCR, kMcrOpen);
  // A negative count still means n bytes delivered: 5 bytes after an overrun return -5. An empty
  // read returns 0 and leaves the report for a later one.
  if (p.errors && !p.errors_reported && n > 0) {
    p.errors_reported = true;
    return -n;
  }
  return n;
}

int sio_write(int port, const BYTE* bytes, int count) {
  if (const int r = check_port(port)) return r;
  if (!bytes) return SIO_NULL_BUFFER;
  Port& p = ports[port];
  if (count <= 0) return 0;
  {
    NoInterrupts cli;
    // All or nothing: with too little room, or CTS down under flow control, no byte is queued.
    if (p.tx.size - p.tx.count < count) return 0;
    if (p.flow == 1 && !(in(p, MSR) & MSR_CTS)) return 0;
    for (int i = 0; i < count; ++i) p.tx.put(bytes[i]);
    // An idle transmitter needs a first byte by hand; its interrupts then fetch the rest.
    if (in(p, LSR) & LSR_THRE) out(p, THR, p.tx.take());
  }
  // One second covers the whole block. On timeout the rest is dropped and 0 returned, though some
  // bytes may be out. Success means the UART has taken the last byte, not that it has left the
  // line.
  const plat::clk::Micros until = plat::clk::now_us() + 1000000;
  while (p.tx.count > 0) {
    if (plat::clk::now_us() >= until) {
      NoInterrupts cli;
      p.tx.clear();
      return 0;
    }
    plat::clk::wait_us(1000);
  }
  return count;
}

int sio_status_get(int port, SioInfo* info) {
  if (const int r = check_port(port)) return r;
  Port& p = ports[port];
  NoInterrupts cli;
  // Line errors (0x9E) and ring overflow (0x01) share no bit with the flags added below.
  int flags = p.errors;
  p.errors = 0;
  p.errors_reported = false;
  if (p.tx.count) flags |= SIO_TX_PENDING;
  if (p.rx.count) flags |= SIO_RX_AVAILABLE;
  const BYTE mcr = in(p, MCR);
  const BYTE msr = in(p, MSR);
  p.msr = msr;
  if (mcr & MCR_DTR) flags |= SIO_DTR;
  if (mcr & MCR_RTS) flags |= SIO_RTS;
  if (msr & 0x40) flags |= SIO_RI;
  if (msr & MSR_DCD) flags |= SIO_DCD;
  if (msr & MSR_CTS) flags |= SIO_CTS;
  if (msr & MSR_DSR) flags |= SIO_DSR;
  if (info) {
    const BYTE lcr = in(p, LCR);
    // While bit 7 is set, offset 0 is no longer the receive buffer, so interrupts must stay off
    // until LCR is restored. A divisor of 12 reads back as 9600.
    out(p, LCR, static_cast<BYTE>(lcr | 0x80));
    const int div = in(p, DLL) | in(p, DLM) << 8;
    out(p, LCR, lcr);
    *info = SioInfo{port, p.id, p.base, p.irq, p.data_bits, p.parity, p.stop_bits,
                    div ? 115200u / static_cast<DWORD>(div) : 0u, p.rts_off, p.rts_on, p.rx.size, p.tx.size};
  }
  return flags;
}

int sio_uart_type_get(WORD base) {
  const WORD u = base;
  NoInterrupts cli;
  const BYTE mcr = in(u, MCR);
  // In loopback the four modem outputs drive the four modem status inputs: 0x10 must read all low
  // and 0x1F all high, otherwise no UART is there.
  out(u, MCR, 0x10);
  in(u, MSR);
  const bool low = (in(u, MSR) & 0xF0) == 0;
  out(u, MCR, 0x1F);
  in(u, MSR);
  const bool high = (in(u, MSR) & 0xF0) == 0xF0;
  out(u, MCR, mcr);
  if (!low || !high) return SIO_UART_NONE;
  out(u, SCR, 0x55);
  const bool s1 = in(u, SCR) == 0x55;
  out(u, SCR, 0xAA);
  if (!s1 || in(u, SCR) != 0xAA) return SIO_UART_8250;
  // With the FIFO enabled, the top two IIR bits tell the type. It is left off afterwards, so
  // sio_open sets FCR after this test.
  out(u, FCR, 0x01);
  const int top = in(u, IIR) >> 6;
  out(u, FCR, 0x00);
  switch (top) {
    case 3: return SIO_UART_16550A;
    case 2: return SIO_UART_16550;
    default: return SIO_UART_16450;
  }
}

}  // namespace serial
