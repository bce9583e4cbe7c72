// What the third family's user-interface library does as it loads, before
// the main program has the connection opened: it makes its phone main
// object, which readies the port settings, and sets the port (COM1 with its
// standard resources).
#include <rp258/kp270.h>

#include <memory>

namespace {

struct MainObject {
  MainObject() : main(std::make_unique<C_270PCIMAIN>()) { main->SETPORT(1, 0, 0); }
  std::unique_ptr<C_270PCIMAIN> main;
} main_object;

}  // namespace
