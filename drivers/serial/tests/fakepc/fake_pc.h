// A small stand-in of the emulated PC for the drivers' tests, until the
// platform's emulation is available: UART registers, the two interrupt
// controllers' masks, vectors, the interrupt flag, a manual multimedia timer
// and a record of posted messages.
#pragma once

#include <plat/types.h>

#include <functional>
#include <vector>

namespace fakepc {

void reset();
// Bytes the PC wrote to a port's THR, and clearing them.
std::vector<BYTE>& wire_out(int com);
// Bytes arriving from the far end (with line-status error bits), delivered now.
void receive(int com, const std::vector<BYTE>& bytes, BYTE errors = 0);
// Called for each byte the PC writes on a port.
void on_transmit(int com, std::function<void(BYTE)> fn);
// Runs the multimedia timer callbacks for ms milliseconds.
void run_ms(int ms);
void set_fifo(int com, bool fifo);
void set_scratch_works(int com, bool works);
void set_msr(int com, BYTE msr);
bool timer_running();
struct Post { HWND w; UINT msg; WPARAM wp; LPARAM lp; };
std::vector<Post>& posts();
// Delivers pending interrupts (done at every port access too).
void interrupt_point();

}  // namespace fakepc
