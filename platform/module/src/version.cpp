// Version information of our modules, as the host's version functions give it.
//
// GetFileVersionInfo copies a module's version resource into the caller's
// buffer as one block:
//   DWORD magic, DWORD bytes present, WORD translation count, WORD block count,
//   DWORD translations[],
//   per string block: DWORD translation, WORD value count, then per value the
//   key and the value, each terminated.
// VerQueryValue answers from that block, never reading past what was copied.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include <plat/path.h>
#include <plat/resource.h>

#include "module_files.h"
#include "module_table.h"

namespace {

constexpr DWORD kBlockMagic = 0x49564456;  // "VDVI"
constexpr std::size_t kHeader = 12;

template <class T>
void put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string serialize(const plat::res::Version& v) {
  std::string out;
  put<DWORD>(out, kBlockMagic);
  put<DWORD>(out, 0);  // bytes present, set when copied
  put<WORD>(out, v.translation_count);
  put<WORD>(out, v.block_count);
  for (WORD i = 0; i < v.translation_count; ++i) put<DWORD>(out, v.translations[i]);
  for (WORD b = 0; b < v.block_count; ++b) {
    const plat::res::VersionBlock& block = v.blocks[b];
    put<DWORD>(out, block.translation);
    put<WORD>(out, block.count);
    for (WORD k = 0; k < block.count; ++k) {
      out.append(block.strings[k].key).push_back('\0');
      out.append(block.strings[k].value).push_back('\0');
    }
  }
  return out;
}

std::string version_of_info(const plat::mod::ModuleInfo* info) {
  if (!info || !info->resources || !info->resources->version) return {};
  return serialize(*info->resources->version);
}

std::string base_name(std::string_view p) {
  const auto slash = p.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

// The version block of a module file named in the system's form: a bare name
// (the program directory) or a path into the program directory. "" for any
// other file, or a file that is none of ours or has no version resource.
std::string version_block(LPCSTR file) {
  namespace d = plat::mod::detail;
  if (!file || !*file) return {};
  const std::string_view name(file);
  const d::Loaded* program = d::program();
  const std::string exe = base_name(program->path);
  const std::string base = base_name(name);
  std::error_code ec;
  bool is_program = false;
  if (const auto slash = name.find_last_of("\\/"); slash != std::string_view::npos) {
    // Our modules live in the program directory only.
    is_program = std::filesystem::equivalent(plat::path::to_host(name), program->path, ec);
    if (!is_program &&
        !std::filesystem::equivalent(plat::path::to_host(name.substr(0, slash + 1)), plat::path::program_dir(), ec))
      return {};
  } else {
    is_program = plat::path::same_name(base, exe) || plat::path::same_name(base, exe + ".exe");
  }
  if (is_program) return version_of_info(program->info);

  const std::string path = plat::mod::find_module_file(base.c_str());
  if (path.empty()) return {};
  for (const auto& m : d::loaded())
    if (m->dl && std::filesystem::equivalent(m->path, path, ec)) return version_of_info(m->info);
  // Not loaded: open it just to read its table; its start-up does not run.
  void* dl = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!dl) return {};
  std::string block = version_of_info(d::info_in(dl));
  ::dlclose(dl);
  return block;
}

template <class T>
bool get(const BYTE* p, std::size_t end, std::size_t& at, T& v) {
  if (at + sizeof v > end) return false;
  std::memcpy(&v, p + at, sizeof v);
  at += sizeof v;
  return true;
}

// A terminated text at `at`, inside the block.
const char* text_at(const BYTE* p, std::size_t end, std::size_t& at) {
  const void* nul = at < end ? std::memchr(p + at, '\0', end - at) : nullptr;
  if (!nul) return nullptr;
  const char* s = reinterpret_cast<const char*>(p + at);
  at = static_cast<std::size_t>(static_cast<const BYTE*>(nul) - p) + 1;
  return s;
}

bool take_prefix(std::string_view& s, std::string_view prefix) {
  if (s.size() < prefix.size() || !plat::path::same_name(s.substr(0, prefix.size()), prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

}  // namespace

DWORD GetFileVersionInfoSize(LPCSTR file, DWORD* handle) {
  if (handle) *handle = 0;
  return static_cast<DWORD>(version_block(file).size());
}

BOOL GetFileVersionInfo(LPCSTR file, DWORD /*handle*/, DWORD size, void* data) {
  if (!data || size < kHeader) return FALSE;
  std::string block = version_block(file);
  if (block.empty()) return FALSE;
  const DWORD present = static_cast<DWORD>(std::min<std::size_t>(block.size(), size));
  std::memcpy(block.data() + 4, &present, sizeof present);
  std::memcpy(data, block.data(), present);
  return TRUE;
}

BOOL VerQueryValue(const void* block, LPCSTR sub_block, void** out, UINT* out_size) {
  if (out) *out = nullptr;
  if (out_size) *out_size = 0;
  if (!block || !sub_block || !out || !out_size) return FALSE;
  const BYTE* p = static_cast<const BYTE*>(block);
  DWORD magic = 0, present = 0;
  WORD translations = 0, blocks = 0;
  std::size_t at = 0;
  if (!get(p, kHeader, at, magic) || magic != kBlockMagic || !get(p, kHeader, at, present) ||
      present < kHeader || !get(p, kHeader, at, translations) || !get(p, kHeader, at, blocks))
    return FALSE;
  const std::size_t end = present;

  std::string_view query(sub_block);
  if (take_prefix(query, "\\VarFileInfo\\Translation") && query.empty()) {
    const std::size_t bytes = std::size_t{translations} * sizeof(DWORD);
    if (translations == 0 || kHeader + bytes > end) return FALSE;
    *out = const_cast<BYTE*>(p + kHeader);
    *out_size = static_cast<UINT>(bytes);
    return TRUE;
  }
  query = sub_block;
  if (!take_prefix(query, "\\StringFileInfo\\") || query.size() < 10 || query[8] != '\\') return FALSE;
  char hex[9];
  std::memcpy(hex, query.data(), 8);
  hex[8] = '\0';
  char* hex_end = nullptr;
  const unsigned long wanted = std::strtoul(hex, &hex_end, 16);
  if (hex_end != hex + 8) return FALSE;
  const std::string_view key = query.substr(9);

  at = kHeader + std::size_t{translations} * sizeof(DWORD);
  for (WORD b = 0; b < blocks; ++b) {
    DWORD translation = 0;
    WORD count = 0;
    if (!get(p, end, at, translation) || !get(p, end, at, count)) return FALSE;
    for (WORD k = 0; k < count; ++k) {
      const char* k_text = text_at(p, end, at);
      const char* v_text = k_text ? text_at(p, end, at) : nullptr;
      if (!v_text) return FALSE;
      if (translation == wanted && plat::path::same_name(k_text, key)) {
        *out = const_cast<char*>(v_text);
        *out_size = static_cast<UINT>(std::strlen(v_text) + 1);
        return TRUE;
      }
    }
  }
  return FALSE;
}
