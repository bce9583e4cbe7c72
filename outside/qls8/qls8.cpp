// The second family's flash programmer library, as a stand-in: its 19
// entries by name, of which the flash class calls eight.
//
// A flash file is a text file; its line "VERSION=<text>" ('|' separating
// lines) is the software version the programmed phone reports afterwards.
// A file that names no version is not a flash file: qlx_load_mcusw_conditional
// loads nothing from it (0), whatever QLS8.INI says.
// qlx_prog_target_mcu sends that version to the phone as its product
// information of code 1, over the phone bus on the port of setup byte 163,
// through the transfer functions the loaded functionality library exports
// by name (the programmer's own cable, in the simulation).
//
// QLS8.INI in the working directory, section [QLS8]: Init = what
// qlx_prommer_init answers (0 = ready), Version = the programmer's version
// text, Load = what qlx_load_mcusw_conditional answers, Program = what
// qlx_prog_target_mcu answers (below 1 = failed, the phone untouched),
// Missing = an entry left out of the export table. QLS8.LOG records each
// call, and with qlx_prog_target_mcu the setup bytes 161 and 163.
#include <flash_file.h>

#include <plat/module.h>
#include <plat/path.h>
#include <plat/profile.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr LPCSTR kIni = ".\\QLS8.INI";

BYTE g_setup[256];
bool g_initialised = false;

std::string choice(const char* key, const char* fallback = "") {
  char b[256] = {};
  GetPrivateProfileString("QLS8", key, fallback, b, sizeof b, kIni);
  return b;
}
int number(const char* key, int fallback) { return int(GetPrivateProfileInt("QLS8", key, fallback, kIni)); }

void log(const std::string& line) {
  std::FILE* f = std::fopen(plat::path::to_host(".\\QLS8.LOG").c_str(), "ab");
  if (!f) return;
  std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}

// The phone bus as the transfer functions see it: a 16-byte connection
// record, and a message of a 14-byte header and its data.
struct Connection {
  WORD index, type, mode;
  BYTE bit_rate, com_port, unit, address, reg_timeout, rate_timeout, irq, unused;
  WORD base;
};
struct Message {
  WORD send_mode;
  BYTE as_unit, address, unit_code, type_code;
  WORD length, unused;
  BYTE frame[4];
  BYTE data[256];
};
static_assert(sizeof(Connection) == 16 && sizeof(Message) == 270);

using Init = WORD (*)(Connection*);
using Exit = WORD (*)(WORD);
using Match = BYTE (*)(Message*, Message*);
using Io = WORD (*)(WORD, Message*, Message*, Match, WORD);

// The phone's product information of code 1 (its version text) written
// with a test request to its main controller; true when it took it.
bool send_version(const std::string& text) {
  HINSTANCE fn = GetModuleHandle("RPAB34");
  if (!fn) {
    // Nothing to program through: a test of the caller alone.
    log("no phone bus");
    return true;
  }
  auto init = reinterpret_cast<Init>(GetProcAddress(fn, "_KTX_INIT"));
  auto exit = reinterpret_cast<Exit>(GetProcAddress(fn, "_KTX_EXIT"));
  auto io = reinterpret_cast<Io>(GetProcAddress(fn, "_KTX_MSG_IO"));
  auto match = reinterpret_cast<Match>(GetProcAddress(fn, "_KTX_MSG_TYPE_DATA_3_CHECK"));
  if (!init || !exit || !io || !match) return false;
  Connection c{};
  c.type = 1;
  c.bit_rate = 2;
  c.com_port = g_setup[163] ? g_setup[163] : 1;
  c.unit = 29;
  c.address = 1;
  c.reg_timeout = 3;
  c.rate_timeout = 3;
  c.irq = c.com_port % 2 ? 4 : 3;
  c.base = c.com_port % 2 ? 0x3F8 : 0x2F8;
  if (init(&c) & 0xFF) {
    log("no phone on COM" + std::to_string(c.com_port));
    return false;
  }
  Message q{}, r{};
  q.unit_code = 1;  // the main controller
  q.type_code = 0;  // a test request
  const std::size_t n = std::min<std::size_t>(text.size(), 110);
  q.data[0] = 1;
  q.data[1] = 4;
  q.data[2] = 201;  // product information write
  q.data[3] = 1;    // code 1: the software version
  std::memcpy(q.data + 4, text.data(), n);
  q.data[4 + n] = 0;
  q.length = WORD(n + 5);
  r.type_code = 1;
  r.data[2] = 201;
  const WORD result = io(c.index, &q, &r, match, 5) & 0xFF;
  exit(c.index);
  return result == 0;
}

BYTE* qlx_get_setup_struct() { return g_setup; }

void qlx_create_log_file_header() { log("qlx_create_log_file_header"); }

BYTE qlx_prommer_init(WORD mode) {
  log("qlx_prommer_init " + std::to_string(mode));
  const int result = number("Init", 0);
  g_initialised = result == 0;
  return BYTE(result);
}

void qlx_get_appl_ver(WORD mode, LPSTR text) {
  log("qlx_get_appl_ver " + std::to_string(mode));
  if (text) std::snprintf(text, 256, "%s", choice("Version", "V1.52").c_str());
}

std::string g_loaded;

WORD qlx_load_mcusw_conditional(LPCSTR file, WORD mode) {
  g_loaded = file ? file : "";
  log("qlx_load_mcusw_conditional " + g_loaded + " " + std::to_string(mode));
  std::ifstream in(plat::path::to_host(g_loaded), std::ios::binary);
  if (flashfile::version_of(in).empty()) {
    log("not a flash file: " + g_loaded);
    return 0;
  }
  return WORD(number("Load", 1));
}

WORD qlx_prog_target_mcu(WORD count, WORD mode) {
  log("qlx_prog_target_mcu " + std::to_string(count) + " " + std::to_string(mode));
  // What the caller put into the setup structure: the error level and the port.
  log("setup 161=" + std::to_string(g_setup[161]) + " 163=" + std::to_string(g_setup[163]));
  const int result = number("Program", 1);
  if (!g_initialised || short(result) < 1) return WORD(result);
  std::ifstream in(plat::path::to_host(g_loaded), std::ios::binary);
  const std::string version = flashfile::version_of(in);
  if (version.empty()) return 0;  // the file changed since it was loaded
  return send_version(version) ? WORD(result) : WORD(0);
}

void qlx_prommer_idle() {
  log("qlx_prommer_idle");
  g_initialised = false;
}
void qlx_kwx2_enable() { log("qlx_kwx2_enable"); }

// The entries the flash class binds but never calls.
WORD unused() { return 0; }

plat::mod::Export kAll[] = {
    {0, "qlx_get_setup_struct", reinterpret_cast<void*>(qlx_get_setup_struct)},
    {0, "qlx_load_mcusw_conditional", reinterpret_cast<void*>(qlx_load_mcusw_conditional)},
    {0, "qlx_remove_mcusw", reinterpret_cast<void*>(unused)},
    {0, "qlx_free_mcusw_list_at_pc", reinterpret_cast<void*>(unused)},
    {0, "qlx_get_code_list", reinterpret_cast<void*>(unused)},
    {0, "qlx_get_mcusw_id_nbr", reinterpret_cast<void*>(unused)},
    {0, "qlx_load_mcusw", reinterpret_cast<void*>(unused)},
    {0, "qlx_move_mcusw_sram_to_flash", reinterpret_cast<void*>(unused)},
    {0, "qlx_prommer_init", reinterpret_cast<void*>(qlx_prommer_init)},
    {0, "qlx_prommer_idle", reinterpret_cast<void*>(qlx_prommer_idle)},
    {0, "qlx_prommer_reset", reinterpret_cast<void*>(unused)},
    {0, "qlx_kwx2_enable", reinterpret_cast<void*>(qlx_kwx2_enable)},
    {0, "qlx_kwx2_disable", reinterpret_cast<void*>(unused)},
    {0, "qlx_get_appl_ver", reinterpret_cast<void*>(qlx_get_appl_ver)},
    {0, "qlx_get_kcp2_mcu_config", reinterpret_cast<void*>(unused)},
    {0, "qlx_modify_target_flash_id", reinterpret_cast<void*>(unused)},
    {0, "qlx_prog_target_bytes", reinterpret_cast<void*>(unused)},
    {0, "qlx_prog_target_mcu", reinterpret_cast<void*>(qlx_prog_target_mcu)},
    {0, "qlx_create_log_file_header", reinterpret_cast<void*>(qlx_create_log_file_header)},
};
constexpr std::size_t kCount = std::size(kAll);
const char* kNames[kCount];

// QLS8.INI can leave an entry out, so that a binding fails.
BOOL init(HINSTANCE) {
  static bool named = false;
  for (std::size_t i = 0; i < kCount; ++i) {
    if (!named) kNames[i] = kAll[i].name;
    kAll[i].name = kNames[i];
  }
  named = true;
  const std::string missing = choice("Missing");
  for (auto& e : kAll)
    if (missing == e.name) e.name = "-";
  std::memset(g_setup, 0, sizeof g_setup);
  g_initialised = false;
  return TRUE;
}

}  // namespace

VARDO_MODULE(kAll, init, nullptr)
