// What sits at the far end of a COM port, and the port's side of the wire.
//
// A line carries characters in a format (bit rate, data bits, parity, stop
// bits) and the modem signals. The emulated UART offers an Endpoint; a Device
// (a host serial port, a pseudo-terminal, a simulated bus box or phone) is
// attached to it. Characters take one character time on the wire; a device
// that receives in another format than the sender's sees garbage with a
// framing error, as a real receiver would.
#pragma once

#include <plat/clock.h>
#include <plat/types.h>

#include <functional>
#include <memory>
#include <string>

namespace plat::line {

enum class Parity { None, Odd, Even, Mark, Space };

struct Format {
  DWORD bit_rate = 9600;
  int data_bits = 8;
  Parity parity = Parity::None;
  int stop_bits = 1;
  bool operator==(const Format&) const = default;
};

// Start bit, data bits, parity bit and stop bits at the format's rate.
clk::Micros char_time_us(const Format& f);

// Receive errors, as the line status register names them.
inline constexpr unsigned kParityError = 0x04;
inline constexpr unsigned kFramingError = 0x08;
inline constexpr unsigned kBreak = 0x10;

// Modem signals into the PC and out of it.
struct ModemIn {
  bool cts = false, dsr = false, ri = false, dcd = false;
  bool operator==(const ModemIn&) const = default;
};
struct ModemOut {
  bool dtr = false, rts = false;
  bool operator==(const ModemOut&) const = default;
};

// The PC's side of the wire, offered by an emulated UART.
class Endpoint {
 public:
  virtual ~Endpoint() = default;
  // Starts a character towards the PC now; it is complete after one character
  // time of `fmt`. Characters sent back to back follow each other.
  virtual void send_char(BYTE value, const Format& fmt, unsigned errors = 0) = 0;
  virtual void set_modem(const ModemIn& in) = 0;
  virtual Format format() const = 0;
  virtual ModemOut modem_out() const = 0;
};

// A device at the far end of a COM port.
class Device {
 public:
  virtual ~Device() = default;
  virtual void attach(Endpoint* pc) { pc_ = pc; }
  virtual void detach() { pc_ = nullptr; }
  // A character from the PC is complete on the wire, in the PC's format.
  virtual void on_char(BYTE value, const Format& fmt) = 0;
  // The UART has taken a character that will now go on the wire after the
  // ones before it (written into its FIFO, or moved into the shift register
  // when it has none). A device that paces characters itself, as a host
  // serial port does, sends it from here, so that a frame the driver hands
  // over at once leaves without gaps; on_char still follows at its end.
  virtual void on_char_taken(BYTE, const Format&) {}
  // The PC changed its format, its modem outputs or its break state.
  virtual void on_format(const Format&) {}
  virtual void on_modem(const ModemOut&) {}
  virtual void on_break(bool) {}

 protected:
  Endpoint* pc_ = nullptr;
};

// Simulated devices register themselves by name, for "sim:<name>[,<args>]" lines.
using Factory = std::function<std::unique_ptr<Device>(const std::string& args)>;
void register_factory(const std::string& name, Factory factory);
// Makes the device for a line's text (COMnLine=): "" or "none" (nothing attached), a host
// path ("/dev/ttyUSB0"), "pty" (a new pseudo-terminal whose path is traced),
// or "sim:<name>[,<args>]". nullptr with an error text when it cannot be made.
std::unique_ptr<Device> make_device(const std::string& text, std::string* error = nullptr);

}  // namespace plat::line
