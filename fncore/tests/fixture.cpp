/*
 * Plays the phone side of the frame from a shared script, so tests need no hardware. Each test's
 * fixture resets the script and starts a frame whose application owns the scripted connection and
 * fault-log objects. Their operations then count calls and set statuses as the script says, and
 * the fixture's destructor stops the frame.
 */
#include "fixture.h"

#include <memory>

namespace fncore_test {

Script& script() {
  static Script s;
  return s;
}

BOOL TestConnection::OPENCONNECTION() {
  ++script().opens;
  // Fails until a C_COREPCIMAIN object has been constructed, because that is what sets the flag.
  if (!*m_pnPortReady) return SETSTATUS(fncore::pci::kGeneral);
  m_pCore->connection_open = script().answers ? 1 : 0;
  SETSTATUS(0);
  return TRUE;  // a phone that does not answer still opens
}

BOOL TestConnection::CLOSECONNECTION() {
  ++script().closes;
  m_pCore->connection_open = 0;
  return SETSTATUS(0);
}

BOOL TestConnection::IDENTIFYPHONE() {
  ++script().identifies;
  if (!script().answers) return SETSTATUS(fncore::pci::kNoResponse);
  // Both texts are stored before the scripted status is returned, so a failing identify_status
  // still leaves them in the shared state.
  SETPHONEVERSION(script().version.c_str());
  SETPSN(script().psn.c_str());
  return SETSTATUS(script().identify_status);
}

BOOL TestFaultLog::READFROMPHONE() {
  if (!script().fault_log_reads) return SETSTATUS(fncore::pci::kNoResponse);
  std::memset(&m_record, 0, sizeof m_record);
  std::strcpy(m_record.product_code, "NSE-3");
  std::strcpy(m_record.serial_number, "357001234567890");
  return SETSTATUS(0);
}

TestApp::TestApp(bool with_objects) : C_CoreFnDllApp(kTexts) {
  if (!with_objects) return;
  // Ownership passes to the base class, whose destructor deletes both.
  m_pFnMain = new TestConnection;
  m_pFaultLog = new TestFaultLog;
}

FrameTest::FrameTest() {
  script() = Script{};
  fncore::start_frame(nullptr, std::make_unique<TestApp>());
}

FrameTest::~FrameTest() { fncore::stop_frame(); }

}  // namespace fncore_test
