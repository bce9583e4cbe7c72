// Fuzz target: the list-settings file and the product-profile (PP) file, as
// the user classes read them. The first input byte chooses the file; the
// rest is its content. A list-settings file that loads saves again and the
// saved file loads too. The phone never answers: what is tried here is the
// reading of the files, not the transfer.
#include <kp31x/product.h>
#include <kp31x/user.h>
#include <ktx/ktx.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {

WORD KTX_MSG_FORMAT_GET(WORD) { return KTX_MSG_FORMAT_EXTENDED; }
WORD KTX_MSG_WAIT(WORD, KTX_MESSAGE*, KTX_MATCH_FUNC, BYTE) { return KTX_NO_MESSAGE; }
WORD KTX_MSG_IO(WORD, KTX_MESSAGE*, KTX_MESSAGE*, KTX_MATCH_FUNC, BYTE) { return KTX_NO_MESSAGE; }
WORD KTX_MSG_TYPE_CHECK(KTX_MESSAGE*, KTX_MESSAGE*) { return 0; }
WORD KTX_MSG_TYPE_DATA_1_CHECK(KTX_MESSAGE*, KTX_MESSAGE*) { return 0; }
WORD KTX_MSG_TYPE_DATA_12_CHECK(KTX_MESSAGE*, KTX_MESSAGE*) { return 0; }

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string file = "/tmp/kp31x_user_files_fuzz_" + std::to_string(::getpid());
  static const std::string saved = file + ".saved";
  static const bool cleaned_at_exit = [] {
    std::atexit([] {
      std::remove(file.c_str());
      std::remove(saved.c_str());
    });
    return true;
  }();
  (void)cleaned_at_exit;
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  if (data[0] & 1) {
    C_31XPCIDEFAULTUSER user;
    std::snprintf(user.m_szPpFile, sizeof user.m_szPpFile, "%s", file.c_str());
    user.WRITEPPFROMFILE();
  } else {
    C_31XPCIUSER user;
    if (user.LOADLISTSETTINGS(file.c_str())) {
      if (!user.SAVELISTSETTINGS(saved.c_str())) std::abort();
      C_31XPCIUSER again;
      if (!again.LOADLISTSETTINGS(saved.c_str())) std::abort();
    }
  }
  return 0;
}

}  // extern "C"
