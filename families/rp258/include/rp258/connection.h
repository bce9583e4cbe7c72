// The third family's connection and fault-log objects, which the library's
// application object creates.
#pragma once

#include <fncore/core.h>

inline namespace fncore_cb2 {

class FNCORE_API C_WPCIFNMAIN : public C_COREPCIFNMAIN {
 public:
  // Opens the bus, makes the phone data, enters normal mode and identifies
  // the phone; true when the status is 0.
  BOOL OPENCONNECTION() override;
  BOOL CLOSECONNECTION() override;
  BOOL IDENTIFYPHONE() override;
  // The model text that C_WPCIMAIN::GETPHONETYPESTRING fills (21 bytes).
  virtual LPCSTR GETPHONETYPETEXT();
};

class FNCORE_API C_270PCIFNMAIN : public C_WPCIFNMAIN {};

class FNCORE_API C_WPCIFAULTLOG : public C_COREPCIFAULTLOG {
 public:
  BOOL READFROMPHONE() override;
};

class FNCORE_API C_270PCIFAULTLOG : public C_WPCIFAULTLOG {};

}  // inline namespace fncore_cb2
