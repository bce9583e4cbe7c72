// A failure of the window layer (a window or class that cannot be made).
#pragma once

#include <stdexcept>

struct FrameworkError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
