// A shared object that is not one of our modules.
extern "C" __attribute__((visibility("default"))) int plain_value() { return 1; }
