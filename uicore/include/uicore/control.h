// What the framework drives of a functionality library's objects.
//
// The framework is compiled into every user-interface library, and the
// families' functionality libraries stand on two code bases whose control
// classes share names but not types. The dialogs therefore drive a control
// object through `PciObject`, and the application reaches the phone main
// object through `FnMain`. `wrap()` and `FnMainOf` adapt a family's classes:
// any class with the common operations under their usual names fits; a code
// base with other names specialises `PciTraits` (or `FnMainOf`).
#pragma once

#include <plat/types.h>

#include <memory>

namespace uicore {

// A control object of the functionality library (one phone function).
class PciObject {
 public:
  virtual ~PciObject() = default;
  virtual WORD Status() = 0;       // 0: the last phone operation succeeded
  virtual WORD StatusIndex() = 0;  // string id of the status' text
  virtual BOOL GetDataFromPhone() = 0;
  virtual BOOL SetDataToPhone() = 0;
  virtual BOOL SetTestOn() = 0;
  virtual BOOL SetTestOff() = 0;
  virtual BOOL SetTuneOn() = 0;
  virtual BOOL SetTuneOff() = 0;
  virtual BOOL ChangeTune() = 0;
  virtual bool IsTestOn() = 0;
  virtual bool IsTuneOn() = 0;
  // Fixed by the class: the dialog switches test or tuning on at its start.
  virtual bool NeedsTest() = 0;
  virtual bool NeedsTune() = 0;
};

// How a code base's control class is driven; the default fits the first
// code base (a test or tuning "name" other than 0 means it is needed).
template <typename T>
struct PciTraits {
  static WORD status(T& o) { return o.GETSTATUS(); }
  static bool needs_test(T& o) { return o.GETTESTNAME() != 0; }
  static bool needs_tune(T& o) { return o.GETTUNENAME() != 0; }
  static bool test_on(T& o) { return o.ISTESTON() != 0; }
  static bool tune_on(T& o) { return o.ISTUNEON() != 0; }
};

template <typename T, typename Traits = PciTraits<T>>
class PciObjectOf final : public PciObject {
 public:
  explicit PciObjectOf(T& object) : o_(object) {}
  WORD Status() override { return Traits::status(o_); }
  WORD StatusIndex() override { return o_.GETSTATUSINDEX(); }
  BOOL GetDataFromPhone() override { return o_.GETDATAFROMPHONE(); }
  BOOL SetDataToPhone() override { return o_.SETDATATOPHONE(); }
  BOOL SetTestOn() override { return o_.SETTESTON(); }
  BOOL SetTestOff() override { return o_.SETTESTOFF(); }
  BOOL SetTuneOn() override { return o_.SETTUNEON(); }
  BOOL SetTuneOff() override { return o_.SETTUNEOFF(); }
  BOOL ChangeTune() override { return o_.CHANGETUNE(); }
  bool IsTestOn() override { return Traits::test_on(o_); }
  bool IsTuneOn() override { return Traits::tune_on(o_); }
  bool NeedsTest() override { return Traits::needs_test(o_); }
  bool NeedsTune() override { return Traits::needs_tune(o_); }

 private:
  T& o_;
};

template <typename T>
std::unique_ptr<PciObject> wrap(T& object) {
  return std::make_unique<PciObjectOf<T>>(object);
}

// The phone main object of the functionality library, as the application
// object uses it: identity, mode, the connection slots and ProductFound.
class FnMain {
 public:
  virtual ~FnMain() = default;
  virtual bool PhoneIdentified() = 0;
  virtual WORD Status() = 0;
  virtual WORD StatusIndex() = 0;
  virtual BOOL IsLocalMode() = 0;
  virtual LPCSTR Designator() = 0;
  virtual LPCSTR Psn() = 0;
  virtual void SetConnection(WORD slot, WORD type) = 0;
  virtual WORD GetConnection(WORD slot) = 0;
  virtual void SetPort(WORD port, WORD irq, WORD base, WORD slot) = 0;
  virtual void SetBoxBus(WORD slot, WORD bus) = 0;
  virtual void SetProductFound(WORD value) = 0;
};

// Owns the family's main object (deleted through its core type `Core`) and
// answers for it. `Core` is the code base's C_COREPCIMAIN.
template <typename Core>
class FnMainOf : public FnMain {
 public:
  explicit FnMainOf(Core* object) : o_(object) {}
  Core* get() const { return o_.get(); }
  bool PhoneIdentified() override { return o_->ISOK() != 0; }
  WORD Status() override { return o_->GETSTATUS(); }
  WORD StatusIndex() override { return o_->GETSTATUSINDEX(); }
  BOOL IsLocalMode() override { return o_->ISLOCALMODE(); }
  LPCSTR Designator() override { return o_->GETPHONEDESIGNATOR(); }
  LPCSTR Psn() override { return o_->GETPSN(); }
  void SetConnection(WORD slot, WORD type) override { o_->SETCONNECTION(slot, type); }
  WORD GetConnection(WORD slot) override { return o_->GETCONNECTION(slot); }
  void SetPort(WORD port, WORD irq, WORD base, WORD slot) override { o_->SETPORT(port, irq, base, slot); }
  void SetBoxBus(WORD slot, WORD bus) override { o_->SETTRAVIXBUS(slot, bus); }
  void SetProductFound(WORD value) override { *o_->m_pnProductFound = value; }

 private:
  std::unique_ptr<Core> o_;
};

// The same for a main object of the second code base on the phone bus: one
// port, no connection slots, box buses or priorities; the phone counts as
// identified while its connection is open. It makes the object itself, as
// a class of its own that may read the connection state.
template <typename Main>
class PhoneBusMainOf : public FnMain {
  struct Open final : Main {
    bool open() const { return this->m_pCore && this->m_pCore->connection_open != 0; }
  };

 public:
  PhoneBusMainOf() : o_(std::make_unique<Open>()) {}
  Main* get() const { return o_.get(); }
  bool PhoneIdentified() override { return o_->open(); }
  WORD Status() override { return o_->GETSTATUS(); }
  WORD StatusIndex() override { return o_->GETSTATUSINDEX(); }
  BOOL IsLocalMode() override { return o_->ISLOCALMODE(); }
  LPCSTR Designator() override { return o_->GETPHONEDESIGNATOR(); }
  LPCSTR Psn() override { return o_->GETPSN(); }
  void SetConnection(WORD, WORD) override {}
  WORD GetConnection(WORD) override { return 0; }
  void SetPort(WORD port, WORD irq, WORD base, WORD) override { o_->SETPORT(port, irq, base); }
  void SetBoxBus(WORD, WORD) override {}
  void SetProductFound(WORD) override {}

 private:
  std::unique_ptr<Open> o_;
};

}  // namespace uicore
