// What the main frame asks of the loaded phone library pair: the phone type
// of the pair, the version query on the bus, and the functionality
// library's PHONECHANGED and READFAULTLOGDATA. The pair binding provides it
// while a pair is loaded.
#pragma once

#include <plat/types.h>

#include <string>

class PhoneLink {
 public:
  virtual ~PhoneLink() = default;
  // The phone type of the loaded pair (its product section).
  virtual std::string GetPhoneType() = 0;
  // Asks the phone on the bus for its version; its phone type, false when
  // it did not answer.
  virtual bool QueryPhoneType(std::string& type) = 0;
  // PHONECHANGED: whether the connected phone's serial number differs from psn.
  virtual bool PhoneChanged(const char* psn) = 0;
  // READFAULTLOGDATA into the 94-byte phone record: 0 read, 1 no data, other failures.
  virtual int ReadFaultLogData(char* record) = 0;
  // The functionality library's module (for the number-programming module).
  virtual HINSTANCE GetFnModule() { return nullptr; }
};
