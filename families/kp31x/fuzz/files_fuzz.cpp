// Fuzz target: the PPM reader and the scanners of the picture, logo and
// settings files. The first input byte chooses the reader; the rest is the
// file. Every request reaches a transfer interface that accepts it at once.
#include "pcic/pcic.h"
#include <kp31x/ppm.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" {

WORD KTX_MSG_FORMAT_GET(WORD) { return KTX_MSG_FORMAT_EXTENDED; }

WORD KTX_MSG_WAIT(WORD, KTX_MESSAGE*, KTX_MATCH_FUNC, BYTE) { return KTX_NO_MESSAGE; }

// The reply repeats the request with the code of success and status 1.
WORD KTX_MSG_IO(WORD, KTX_MESSAGE* request, KTX_MESSAGE* expected, KTX_MATCH_FUNC, BYTE) {
  if (request->data_len > KTX_MAX_DATA) return KTX_TOO_LONG_MESSAGE;
  std::memcpy(expected, request, sizeof *request);
  expected->data[1] = BYTE(request->data[1] + 1);
  expected->data[2] = 1;
  expected->data_len = WORD(request->data_len + 2);
  return KTX_OK;
}

WORD KTX_MSG_TYPE_CHECK(KTX_MESSAGE*, KTX_MESSAGE*) { return 1; }
WORD KTX_MSG_TYPE_DATA_1_CHECK(KTX_MESSAGE*, KTX_MESSAGE*) { return 1; }
WORD KTX_MSG_TYPE_DATA_12_CHECK(KTX_MESSAGE*, KTX_MESSAGE*) { return 1; }

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const DWORD length = DWORD(size - 1);
  static const std::string file = "/tmp/kp31x_files_fuzz_" + std::to_string(getpid());
  auto write_file = [&] {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    std::fwrite(text, 1, length, f);
    std::fclose(f);
    return true;
  };
  switch (data[0] % 5) {
    case 0: {
      if (!write_file()) return 0;
      C_31XPCIPPM ppm;
      ppm.LOADDATAFROMFILE(file.c_str());
      break;
    }
    case 1: pcic_graph_disp_msg_write(text, length); break;
    case 2: pcic_cli_logo_write(text, length); break;
    case 3: pcic_operator_logo_write(text, length); break;
    case 4: {
      if (!write_file()) return 0;
      BYTE status;
      pcic_ui_settings_write(file.c_str(), &status);
      break;
    }
  }
  return 0;
}

}  // extern "C"
