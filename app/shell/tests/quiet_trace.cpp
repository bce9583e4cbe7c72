// The tests' trace goes nowhere, so that a debug window that another test
// runs meanwhile gets none of it.
#include <app/trace.h>

namespace {
struct QuietTrace {
  QuietTrace() { app::trace::silence(); }
} g_quiet;
}  // namespace
