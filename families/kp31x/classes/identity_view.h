// The phone identity view: twenty texts (software and chip versions, serial
// numbers, production and warranty data), each kept with the status of its
// read, so that the view shows what could be read and marks the rest.
#pragma once

#include "core/core.h"

inline namespace kp31x_cb1 {

class KP31X_API C_31XPCIVIEWPHONEID : public C_COREPCIBASE {
 public:
  static constexpr int kFields = 20;
  static constexpr int kFieldChars = 200;

  C_31XPCIVIEWPHONEID();
  ~C_31XPCIVIEWPHONEID() override;
  // Reads all twenty fields, each whatever became of the others; the
  // object's status is that of the last read. True with a phone attached.
  BOOL GETDATAFROMPHONE() override;

  char m_szField[kFields][kFieldChars + 1];
  WORD m_anStatus[kFields];
};

}  // inline namespace kp31x_cb1
