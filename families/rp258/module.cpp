// RP258.so: the third family's functionality library. The frame of the
// second code base does the entry points; this family supplies its texts
// and its connection and fault-log objects.
#include <rp258/connection.h>

#include "data/phone_data.h"

#include <fncore/frame.h>

#include <plat/module.h>

#include <memory>

namespace {

constexpr fncore::LibraryTexts kTexts = {"2.00", "RP-2/5/8", "Service", "RP258.DLL", __DATE__};

class C_WFnDllApp : public C_CoreFnDllApp {
 public:
  C_WFnDllApp() : C_CoreFnDllApp(kTexts) {
    m_pFnMain = new C_270PCIFNMAIN;
    m_pFaultLog = new C_270PCIFAULTLOG;
  }
};

BOOL init(HINSTANCE self) {
  rp258::reset_library_state();
  return fncore::start_frame(self, std::make_unique<C_WFnDllApp>());
}
void exit() { fncore::stop_frame(); }

const plat::mod::Export kExports[] = {FNCORE_FRAME_EXPORTS};

}  // namespace

VARDO_MODULE(kExports, init, exit)
