// What the second and fourth families' user-interface libraries do as they
// load: make the phone main object, which readies the port settings, on COM1
// with its standard resources. Linked against the family's functionality
// library, beside the test pair's user-interface library.
#include <rpab34/main.h>

#include <memory>

namespace {

struct MainObject {
  MainObject() : main(std::make_unique<C_RQPCIMAIN>()) { main->SETPORT(1, 0, 0); }
  std::unique_ptr<C_RQPCIMAIN> main;
} main_object;

}  // namespace
