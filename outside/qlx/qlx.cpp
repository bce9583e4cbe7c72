// The flash programmer library, as a stand-in: its entries by name, results
// with bit 15 set for a failure.
//
// A flash file is a text file; its line "VERSION=<text>" ('|' separating
// lines) is the software version the programmed phone reports. qlx_init opens
// the bus box on the init string's COM port through KTX and waits for the
// phone to register; qlx_program sends the file's version into the phone;
// qlx_idle closes the port again.
//
// QLX.INI in the working directory, section [QLX]: Fail = init, define,
// program or ppm (the step that fails), Error = the error text, Steps = the
// progress messages sent to the status window during a programming run,
// Missing = an entry the library leaves out of its export table.
#include <ktx/ktx.h>

#include <flash_file.h>

#include <plat/clock.h>
#include <plat/module.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/window.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr WORD kFail = 0x8000;
constexpr LPCSTR kIni = ".\\QLX.INI";

struct State {
  std::string init;
  int com = 1;
  bool open = false;
  WORD connection = 0;
  int programs = 0;
  std::string status = "Idle";
  std::string error;
  HWND window = nullptr;
  WORD message = 0;
} s;

std::string choice(const char* key, const char* fallback = "") {
  char b[256] = {};
  GetPrivateProfileString("QLX", key, fallback, b, sizeof b, kIni);
  return b;
}

void log(const std::string& line) {
  std::FILE* f = std::fopen(plat::path::to_host(".\\QLX.LOG").c_str(), "ab");
  if (!f) return;
  std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}

WORD fail(WORD code, const std::string& fallback) {
  s.error = choice("Error", fallback.c_str());
  s.status = "Failed";
  return WORD(kFail | code);
}

void close_port() {
  if (s.open) KTX_EXIT(s.connection);
  s.open = false;
}

// Local mode, information write of code 1: the software version.
WORD send_version(const std::string& text) {
  KTX_MESSAGE q{}, r{};
  q.msg_format = KTX_MSG_FORMAT_EXTENDED;
  q.src_dev = 16;
  q.msg_type = 0x40;
  q.extra_2 = 1;
  q.data[0] = 201;
  q.data[1] = 1;
  const std::size_t n = std::min<std::size_t>(text.size(), KTX_MAX_DATA - 3);
  std::memcpy(q.data + 2, text.data(), n);
  q.data[2 + n] = 0;
  q.data_len = WORD(n + 3);
  r.msg_type = 0x40;
  r.data[0] = 201;
  return KTX_MSG_IO(s.connection, &q, &r, KTX_MSG_TYPE_DATA_1_CHECK, 5);
}

WORD qlx_init(LPCSTR init, WORD size) {
  const HWND window = s.window;  // the status window stays
  const WORD message = s.message;
  s = State{};
  s.window = window;
  s.message = message;
  s.init = init ? std::string(init, strnlen(init, size)) : "";
  log("qlx_init " + s.init + " " + std::to_string(size));
  const std::size_t at = s.init.find("COM");
  if (at == std::string::npos || at + 3 >= s.init.size() || s.init[at + 3] < '1' || s.init[at + 3] > '4')
    return fail(1, "init string without a COM port");
  s.com = s.init[at + 3] - '0';
  if (choice("Fail") == "init") return fail(2, "init failed");
  KTX_CONNECTION c{};
  c.bus_type = KTX_BUS_TRAVIX;
  c.word(KTX_W_TV_CONNECT_10) = 2;
  c.word(KTX_W_TV_COM_PORT) = WORD(s.com);
  c.word(KTX_W_TV_CONNECT_TIMEOUT) = 3;
  c.word(KTX_W_TV_BIT_RATE) = 2;
  c.word(KTX_W_TV_CONNECT_13) = 6;
  if (KTX_INIT(&c) & 0xFF) return fail(3, "no programming adapter on COM" + std::to_string(s.com));
  s.open = true;
  s.connection = c.connection;
  if (KTX_REGISTRATION(s.connection, 1000) != KTX_OK) {
    close_port();
    return fail(4, "the phone does not answer");
  }
  s.status = "Ready";
  return 0;
}

WORD qlx_define_phone_hw(WORD count, BYTE* a, BYTE* b, BYTE* c, DWORD start, DWORD end) {
  log("qlx_define_phone_hw " + std::to_string(count) + " " + std::to_string(start) + " " + std::to_string(end));
  auto all_ff = [](const BYTE* p, int n) {
    for (int i = 0; i < n; ++i)
      if (!p || p[i] != 0xFF) return false;
    return true;
  };
  if (count != 3 || !all_ff(a, 4) || !all_ff(b, 4) || !all_ff(c, 6) || start != 0x200000 || end != 0x5FFFFF)
    return fail(5, "phone hardware not supported");
  if (choice("Fail") == "define") return fail(6, "define failed");
  return 0;
}

WORD qlx_program(LPCSTR file, WORD mode) {
  const std::string name = file ? file : "";
  log("qlx_program " + name + " " + std::to_string(mode));
  const bool ppm = ++s.programs > 1;
  if (!s.open) return fail(7, "not initialised");
  const std::string fail_at = choice("Fail");
  if ((fail_at == "program" && !ppm) || (fail_at == "ppm" && ppm)) return fail(8, "programming failed");
  std::ifstream in(plat::path::to_host(name), std::ios::binary);
  if (!in) return fail(9, "cannot open " + name);
  const std::string version = flashfile::version_of(in);
  const int steps = GetPrivateProfileInt("QLX", "Steps", 0, kIni);
  for (int i = 1; i <= steps; ++i) {
    const int percent = 100 * i / steps;
    s.status = "Programming " + std::to_string(percent) + "%";
    // Sent, not posted: the caller's thread is inside this run and takes no
    // messages until it returns.
    if (s.window) SendMessage(s.window, s.message, WPARAM(percent), 0);
  }
  if (!version.empty()) {
    if (send_version(version) != KTX_OK) return fail(10, "the phone does not take the program");
  }
  s.status = "Programmed";
  return 0;
}

WORD qlx_idle() {
  log("qlx_idle");
  close_port();
  return 0;
}

WORD qlx_error_msg_get(LPSTR buffer, WORD size) {
  log("qlx_error_msg_get " + std::to_string(size));
  if (!buffer || !size) return 0;
  std::snprintf(buffer, size, "%s", s.error.c_str());
  return 0;
}

WORD qlx_phone_com_enable() { return 0; }
WORD qlx_phone_com_disable() { return 0; }

WORD SetStatusWnd(HWND window, WORD message) {
  s.window = window;
  s.message = message;
  return 0;
}

WORD GetStatusTxt(LPSTR buffer, WORD length) {
  if (buffer && length) std::snprintf(buffer, length, "%s", s.status.c_str());
  return 0;
}

// QLX.INI can leave an entry out, so that a binding fails.
plat::mod::Export kAll[] = {
    {0, "qlx_define_phone_hw", reinterpret_cast<void*>(qlx_define_phone_hw)},
    {0, "qlx_phone_com_enable", reinterpret_cast<void*>(qlx_phone_com_enable)},
    {0, "qlx_phone_com_disable", reinterpret_cast<void*>(qlx_phone_com_disable)},
    {0, "qlx_program", reinterpret_cast<void*>(qlx_program)},
    {0, "qlx_init", reinterpret_cast<void*>(qlx_init)},
    {0, "qlx_idle", reinterpret_cast<void*>(qlx_idle)},
    {0, "qlx_error_msg_get", reinterpret_cast<void*>(qlx_error_msg_get)},
    {0, "SetStatusWnd", reinterpret_cast<void*>(SetStatusWnd)},
    {0, "GetStatusTxt", reinterpret_cast<void*>(GetStatusTxt)},
};
const plat::mod::Export kPristine[std::size(kAll)] = {
    kAll[0], kAll[1], kAll[2], kAll[3], kAll[4], kAll[5], kAll[6], kAll[7], kAll[8]};

BOOL init(HINSTANCE) {
  const std::string missing = choice("Missing");
  for (std::size_t i = 0; i < std::size(kAll); ++i) {
    kAll[i] = kPristine[i];
    if (missing == kAll[i].name) kAll[i].name = "-";
  }
  s = State{};
  return TRUE;
}

}  // namespace

VARDO_MODULE(kAll, init, nullptr)
