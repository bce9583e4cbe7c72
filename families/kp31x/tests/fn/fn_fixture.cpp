/*
 * Sets up and tears down the library frame around each test. A test fills the priority list
 * through slot(), or calls open_box(), which also opens the connection and then drops the recorded
 * traffic, so that commands() lists just what the test caused.
 */
#include "fn_fixture.h"

FnTest::FnTest() {
  pci_destructor();
  fake_open::reset();
  kp31x::frame::module_init(nullptr);
  ui_ = new C_31XPCIMAIN;
  // Comes after module_init and the main object, so bus types they may have set are gone too.
  for (WORD s = 0; s < kp31x::core::kSlots; ++s) st().bus_type[s] = 0;
  plat::win::set_message_box_hook([this](HWND, const std::string& text, const std::string& caption, UINT) {
    boxes.push_back(caption + "|" + text);
    return IDOK;
  });
}

FnTest::~FnTest() {
  plat::win::set_message_box_hook(nullptr);
  delete ui_;
  kp31x::frame::module_exit();
  pci_destructor();
}

void FnTest::slot(WORD n, WORD bus_type, WORD port) {
  ui().SETCONNECTION(n, bus_type);
  ui().SETPORT(port, 0, 0, n);
}

bool FnTest::open_box() {
  slot(0, KTX_BUS_TRAVIX);
  fake_open::bus_answers(KTX_BUS_TRAVIX, 0);
  const bool ok = fn().OPENCONNECTION();
  phone.clear_requests();
  fake_open::clear_calls();
  return ok;
}

std::vector<int> FnTest::commands() const {
  std::vector<int> out;
  for (const sim::Message& m : phone.requests())
    if (m.type == 0x40 && !m.data.empty()) out.push_back(m.data[0]);
  return out;
}
