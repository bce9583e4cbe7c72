// Under the address sanitizer: the font configuration library keeps caches
// of its own for the process (the status bar's font); they are not ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
