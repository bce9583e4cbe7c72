// RPAB34's application object and its start-up.
#include "frame/frame.h"

#include "ktx/rq_ktx.h"
#include "pci/family.h"
#include "pci/phone_data.h"

#include <memory>
#include <new>

namespace rpab34 {

const fncore::LibraryTexts kTexts = {"3.30", "RPA/B-3/4", "Service", "RPAB34.DLL", __DATE__};

BOOL module_init(HINSTANCE self) {
  rqktx::reset();
  rq_pci_phone_data_free();
  connection_values() = ConnectionValues{};
  return fncore::start_frame(self, std::make_unique<C_RQFnDllApp>());
}

void module_exit() {
  fncore::stop_frame();
  rq_pci_phone_data_free();
}

}  // namespace rpab34

inline namespace fncore_cb2 {

C_RQFnDllApp::C_RQFnDllApp() : C_CoreFnDllApp(*rqfam::traits().texts) {
  m_pFnMain = new (std::nothrow) C_RQPCIFNMAIN;
  m_pFaultLog = new (std::nothrow) C_RQPCIFAULTLOG;
}

C_RQFnDllApp::~C_RQFnDllApp() = default;

}  // inline namespace fncore_cb2
