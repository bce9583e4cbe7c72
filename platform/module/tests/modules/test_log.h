// Test modules note their start-up and exit in the file named by
// VARDO_TEST_MODULE_LOG, one event a line, so a test can check them after the
// module is gone.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void test_log(const char* event) {
  const char* file = std::getenv("VARDO_TEST_MODULE_LOG");
  if (!file || !*file) return;
  if (std::FILE* f = std::fopen(file, "a")) {
    std::fprintf(f, "%s\n", event);
    std::fclose(f);
  }
}
