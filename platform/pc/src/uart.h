// The UART of one COM port: 8250, 16450, 16550 or 16550A (not a public header).
#pragma once

#include "machine.h"

#include <deque>

namespace plat::pc {

class Uart : public line::Endpoint {
 public:
  Uart(WORD base, int irq, UartModel model);
  ~Uart() override;
  Uart(const Uart&) = delete;
  Uart& operator=(const Uart&) = delete;

  unsigned id() const { return id_; }
  WORD base() const { return base_; }
  int irq() const { return irq_; }
  UartModel model() const { return model_; }
  // The interrupt output as the controller sees it (gated by OUT2).
  bool irq_output() const { return irq_out_; }

  // reg: 0-7 (offset from the base).
  BYTE read(int reg);
  void write(int reg, BYTE value);

  // Attaches the device at the far end (nullptr: nothing); returns the previous one.
  std::unique_ptr<line::Device> attach(std::unique_ptr<line::Device> device);
  line::Device* device() const { return device_.get(); }

  // line::Endpoint
  void send_char(BYTE value, const line::Format& fmt, unsigned errors = 0) override;
  void set_modem(const line::ModemIn& in) override;
  line::Format format() const override;
  line::ModemOut modem_out() const override;

 private:
  struct RxChar {
    BYTE value;
    BYTE errors;
  };

  bool has_fifo() const { return model_ == UartModel::U16550 || model_ == UartModel::U16550A; }
  bool fifo_on() const { return (fcr_ & 1) != 0; }
  bool loopback() const { return (mcr_ & 0x10) != 0; }
  std::size_t capacity() const { return fifo_on() ? 16 : 1; }
  std::size_t rx_trigger() const;

  BYTE read_iir();
  BYTE read_lsr();
  BYTE read_msr();
  BYTE read_rbr();
  void write_thr(BYTE value);
  void write_ier(BYTE value);
  void write_fcr(BYTE value);
  void write_lcr(BYTE value);
  void write_mcr(BYTE value);

  // The interrupt the IIR reports now (0x01: none).
  BYTE pending_source() const;
  void update_irq();

  void start_tx(clk::Micros at);
  void tx_done();
  void rx_done(BYTE value, const line::Format& fmt, unsigned errors);
  void receive(BYTE value, unsigned errors);
  void reveal_head_errors();
  void arm_rx_timeout();
  void set_msr_inputs(BYTE bits);  // CTS, DSR, RI, DCD as MSR bits 4-7
  void notify_modem();

  unsigned id_;
  WORD base_;
  int irq_;
  UartModel model_;
  std::unique_ptr<line::Device> device_;

  BYTE ier_ = 0, fcr_ = 0, lcr_ = 0x03, mcr_ = 0, msr_ = 0, scr_ = 0;
  WORD divisor_ = 12;
  bool irq_out_ = false;

  // Receiver: the holding register (capacity 1) or the FIFO.
  std::deque<RxChar> rx_;
  BYTE lsr_errors_ = 0;  // OE, PE, FE, BI as the LSR shows them (cleared on read)
  bool rx_timeout_ = false;
  std::uint64_t rx_activity_ = 0;  // bumped at every FIFO access, for the time-out
  clk::Micros rx_wire_free_ = 0;   // when the incoming line is free again
  std::uint64_t rx_epoch_ = 0;     // characters on the wire before a reset are dropped

  // Transmitter: the holding register or the FIFO, and the shift register.
  struct TxChar {
    BYTE value;
    bool taken;  // already handed to the device (on_char_taken)
  };
  std::deque<TxChar> tx_;
  bool tsr_busy_ = false;
  BYTE tsr_ = 0;
  line::Format tsr_format_;
  clk::Micros tsr_end_ = 0;
  bool thre_pending_ = false;

  line::ModemIn modem_in_;  // what the far end drives
  line::ModemOut modem_sent_;
  bool break_sent_ = false;
  line::Format format_sent_;
};

}  // namespace plat::pc
