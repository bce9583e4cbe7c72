// The control-class base as far as the PPM reader needs it: the PCI status
// of the object's last operation and the operations every control class
// offers, each "not supported" unless a class overrides it. The full base of
// the control classes takes this one's place.
#pragma once

#include <plat/types.h>

class VARDO_EXPORT C_COREPCIBASE {
 public:
  C_COREPCIBASE() = default;
  virtual ~C_COREPCIBASE() = default;

  // The index of the status text of the last operation.
  virtual WORD GETSTATUSINDEX() { return status_; }
  virtual BOOL GETDATAFROMPHONE() { return unsupported(); }
  virtual BOOL SETDATATOPHONE() { return unsupported(); }
  virtual BOOL SETTESTON() { return unsupported(); }
  virtual BOOL SETTESTOFF() { return unsupported(); }
  virtual BOOL SETTUNEON() { return unsupported(); }
  virtual BOOL SETTUNEOFF() { return unsupported(); }
  virtual BOOL CHANGETUNE() { return unsupported(); }

  BOOL ISSTATUSOK() const { return status_ == 0; }
  WORD GETSTATUS() const { return status_; }

 protected:
  void SETSTATUS(WORD status) { status_ = status; }
  BOOL unsupported() {
    status_ = 0x4000;
    return FALSE;
  }

 private:
  WORD status_ = 0;
};
