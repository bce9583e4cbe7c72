#pragma once

#include <ktx/ktx.h>

#include <map>
#include <string>
#include <vector>

namespace fake_open {

struct Call {
  std::string what;  // "version", "init", "registration", "exit"
  KTX_CONNECTION record;
  WORD value;  // registration time-out, exit connection
};

void reset();
void bus_answers(WORD bus_type, WORD result);  // KTX_INIT's low byte for that bus type
void registration(WORD result);
void version_check(WORD result);
const std::vector<Call>& calls();
void clear_calls();
bool is_open();
// One number per KTX_INIT: bus type * 100 + the port of the record.
std::vector<WORD> inits();

}  // namespace fake_open
