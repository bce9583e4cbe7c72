// Profile (ini) files.
//
// Each call reads the file as it is now; a write rebuilds the file from its
// lines with one change, writes it to a temporary file in the same directory
// and renames that over the old one. Every line the write does not change is
// kept as it was; line ends become CR LF.
#include <plat/file.h>
#include <plat/path.h>
#include <plat/profile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Blanks around section names, keys and values: the C library's white space
// without the line ends (vertical tabs and form feeds included).
bool blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A default loses its trailing spaces only; tabs and other blanks stay.
std::string_view trim_trailing_spaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// "[name]" as the first non-blank text of a line: the name, trimmed.
std::optional<std::string_view> section_of(std::string_view line) {
  std::string_view t = trim(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trim(t.substr(1, close - 1));
}

struct Pair {
  std::string_view key, value;  // both trimmed; the value with its quotes
};

// "key=value": not a section header, not a comment, and holding an '='.
std::optional<Pair> pair_of(std::string_view line) {
  std::string_view t = trim(line);
  if (t.empty() || t.front() == ';' || section_of(t)) return std::nullopt;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Pair{trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// The host file a profile name means: a bare name is in the Windows directory.
std::string host_file(LPCSTR file) {
  std::string_view name = file ? file : "WIN.INI";
  if (name.find_first_of("\\/") == std::string_view::npos)
    return plat::path::to_host(plat::path::windows_dir() + "/" + std::string(name));
  return plat::path::to_host(name);
}

// Reads the file's lines; false only when the file exists but cannot be read.
bool load(const std::string& host, Lines& lines) {
  lines.clear();
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
  std::string bytes;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buf, size_t(n));
  }
  ::close(fd);
  // A line ends at CR LF, at LF, or at a CR alone.
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.emplace_back(bytes.data() + start, end - start);
    start = end + 1;
    if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return true;
}

std::string text_of(const Lines& lines) {
  std::string bytes;
  for (const auto& l : lines) {
    bytes += l;
    bytes += "\r\n";
  }
  return bytes;
}

// Replaces the file with the lines, whole (plat/file.h).
bool save(const std::string& host, const Lines& lines) { return plat::file::write_whole(host, text_of(lines)); }

// The line range [header, end) of a section.
struct Range {
  size_t header, end;
};

// The first section with the given name: the only one that is read or
// written to; a later one of the same name is only ever deleted with it.
std::optional<Range> first_section(const Lines& lines, std::string_view name) {
  name = trim(name);
  for (size_t i = 0; i < lines.size(); ++i) {
    auto s = section_of(lines[i]);
    if (!s || !plat::path::same_name(*s, name)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !section_of(lines[end])) ++end;
    return Range{i, end};
  }
  return std::nullopt;
}

// Every section with the given name.

std::vector<Range> sections_named(const Lines& lines, std::string_view name) {
  std::vector<Range> out;
  name = trim(name);
  for (size_t i = 0; i < lines.size(); ++i) {
    auto s = section_of(lines[i]);
    if (!s) continue;
    if (!out.empty() && out.back().end == lines.size()) out.back().end = i;
    if (plat::path::same_name(*s, name)) out.push_back({i, lines.size()});
  }
  return out;
}

// The line of key in the section, the first one found.
std::optional<size_t> find_key(const Lines& lines, const std::optional<Range>& range, std::string_view key) {
  if (!range) return std::nullopt;
  key = trim(key);
  for (size_t i = range->header + 1; i < range->end; ++i)
    if (auto p = pair_of(lines[i]); p && plat::path::same_name(p->key, key)) return i;
  return std::nullopt;
}

std::optional<std::string> lookup(LPCSTR section, LPCSTR key, LPCSTR file) {
  Lines lines;
  if (!load(host_file(file), lines)) return std::nullopt;
  auto at = find_key(lines, first_section(lines, section), key);
  if (!at) return std::nullopt;
  return std::string(unquote(pair_of(lines[*at])->value));
}

// Copies names, each terminated, the list terminated once more. A list that
// does not fit is cut at a name's end and still double-terminated; the count
// is then size - 2, as the host's functions give it.
DWORD copy_list(const std::vector<std::string>& names, LPSTR out, DWORD size) {
  if (size < 2) {
    if (size == 1) out[0] = 0;
    return 0;
  }
  DWORD used = 0;
  for (const auto& n : names) {
    if (used + n.size() + 2 > size) {
      // The names so far may already reach size - 1, with no room left for
      // any of this one.
      if (used < size - 2) std::memcpy(out + used, n.data(), size - 2 - used);
      out[size - 2] = 0;
      out[size - 1] = 0;
      return size - 2;
    }
    std::memcpy(out + used, n.data(), n.size());
    used += DWORD(n.size());
    out[used++] = 0;
  }
  out[used] = 0;
  if (used == 0 && size > 1) out[1] = 0;
  return used;
}

DWORD copy_text(std::string_view text, LPSTR out, DWORD size) {
  if (size == 0) return 0;
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return DWORD(n);
}

bool has_line_break(LPCSTR s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

// Texts that would change the file's structure when written: line breaks, a
// ']' in a section name (it would end the header early), an '=' in a key (it
// would end the key early), a key that would read back as a header or a comment.
bool writable(LPCSTR section, LPCSTR key, LPCSTR value) {
  if (has_line_break(section) || has_line_break(key) || has_line_break(value)) return false;
  if (std::strchr(section, ']')) return false;
  if (key) {
    std::string_view k = trim(key);
    if (k.find('=') != std::string_view::npos) return false;
    if (!k.empty() && (k.front() == '[' || k.front() == ';')) return false;
  }
  return true;
}

// One write on the lines, as WritePrivateProfileString makes it: a null value
// deletes the key (in every section of the name), a null key the section.
// Answers whether the lines changed.
bool apply(Lines& lines, LPCSTR section, LPCSTR key, LPCSTR value) {
  auto ranges = sections_named(lines, section);
  auto first = first_section(lines, section);

  if (!key) {  // delete the section
    if (ranges.empty()) return false;
    for (auto r = ranges.rbegin(); r != ranges.rend(); ++r)
      lines.erase(lines.begin() + long(r->header), lines.begin() + long(r->end));
    return true;
  }

  if (!value) {  // delete the key
    bool changed = false;
    for (auto r = ranges.rbegin(); r != ranges.rend(); ++r)
      for (size_t i = r->end; i-- > r->header + 1;)
        if (auto p = pair_of(lines[i]); p && plat::path::same_name(p->key, trim(key))) {
          lines.erase(lines.begin() + long(i));
          changed = true;
        }
    return changed;
  }

  if (auto at = find_key(lines, first, key)) {
    // Keep the line's own key text, change what follows its '='.
    std::string& line = lines[*at];
    line = line.substr(0, line.find('=') + 1) + value;
  } else if (first) {
    size_t after = first->header;
    for (size_t i = after + 1; i < first->end; ++i)
      if (pair_of(lines[i])) after = i;
    lines.insert(lines.begin() + long(after + 1), std::string(trim(key)) + "=" + value);
  } else {
    if (!lines.empty() && !trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + std::string(trim(section)) + "]");
    lines.push_back(std::string(trim(key)) + "=" + value);
  }
  return true;
}

}  // namespace

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size,
                              LPCSTR file) {
  if (!out || size == 0) return 0;
  if (!section || !key) {
    Lines lines;
    std::vector<std::string> names;
    if (load(host_file(file), lines)) {
      // Names as they stand in the file, a name given twice listed twice.
      if (!section) {
        for (const auto& l : lines)
          if (auto s = section_of(l)) names.emplace_back(*s);
      } else if (auto r = first_section(lines, section)) {
        for (size_t i = r->header + 1; i < r->end; ++i)
          if (auto p = pair_of(lines[i])) names.emplace_back(p->key);
      }
    }
    return copy_list(names, out, size);
  }
  if (auto v = lookup(section, key, file)) return copy_text(*v, out, size);
  return copy_text(trim_trailing_spaces(def ? def : ""), out, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
  if (!section || !key) return UINT(def);
  auto v = lookup(section, key, file);
  if (!v) return UINT(def);
  std::string_view s = *v;
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::uint32_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    n = n * 10u + std::uint32_t(c - '0');
  }
  return negative ? UINT(0u - n) : UINT(n);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section) return (!key && !value) ? TRUE : FALSE;  // nothing is cached to flush
  if (!writable(section, key, value)) return FALSE;
  std::string host = host_file(file);
  Lines lines;
  if (!load(host, lines)) return FALSE;
  if (!apply(lines, section, key, value)) return TRUE;
  return save(host, lines) ? TRUE : FALSE;
}

DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size) {
  return GetPrivateProfileString(section, key, def, out, size, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int def) {
  return GetPrivateProfileInt(section, key, def, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, "WIN.INI");
}

namespace plat {

std::string profile_value(const std::string& text) {
  if (text.empty()) return text;
  const bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
  if (!quoted && !blank(text.front()) && !blank(text.back())) return text;
  return '"' + text + '"';
}

ProfileDocument::ProfileDocument(LPCSTR file, bool fresh) : host_(host_file(file)) {
  if (!fresh) ok_ = load(host_, lines_);
}

std::optional<std::string> ProfileDocument::get(LPCSTR section, LPCSTR key) const {
  if (!section || !key) return std::nullopt;
  auto at = find_key(lines_, first_section(lines_, section), key);
  if (!at) return std::nullopt;
  return std::string(unquote(pair_of(lines_[*at])->value));
}

std::vector<std::string> ProfileDocument::sections() const {
  std::vector<std::string> names;
  for (const auto& l : lines_)
    if (auto s = section_of(l)) names.emplace_back(*s);
  return names;
}

std::vector<std::string> ProfileDocument::keys(LPCSTR section) const {
  std::vector<std::string> names;
  if (!section) return names;
  if (auto r = first_section(lines_, section))
    for (size_t i = r->header + 1; i < r->end; ++i)
      if (auto p = pair_of(lines_[i])) names.emplace_back(p->key);
  return names;
}

BOOL ProfileDocument::set(LPCSTR section, LPCSTR key, LPCSTR value) {
  if (!section || !writable(section, key, value)) {
    ok_ = false;
    return FALSE;
  }
  apply(lines_, section, key, value);
  return TRUE;
}

BOOL ProfileDocument::set(LPCSTR section, LPCSTR key, long value) {
  return set(section, key, std::to_string(value).c_str());
}

std::string ProfileDocument::text() const { return text_of(lines_); }

bool ProfileDocument::commit(bool owner_only) {
  return ok_ && plat::file::write_whole(host_, text_of(lines_), owner_only);
}

}  // namespace plat
