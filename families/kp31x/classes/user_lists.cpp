/*
 * Saves four user lists to a file and loads them back. For saving, put_section picks the put
 * overload of the record type and gathers the bytes in an Out, and save_lists writes the finished
 * image to disk. Loading runs get_section over the same sections in the same order with the
 * matching get overloads. put and get must agree byte for byte, since a record carries a tag but
 * no length by which a reader could skip it.
 */
#include "classes/user_lists.h"

#include <plat/path.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

inline namespace kp31x_cb1 {

// The zeroing matters for loading: get fills 255 of the 256 name bytes, and the last stays 0 as
// terminator.
C_GroupId::C_GroupId() : m_szName{}, m_nLogoLength(0), m_abLogo{} {}
C_Calendar::C_Calendar() : m_szText{}, m_szText2{} {}
C_ModeName::C_ModeName() : m_szName{} {}

}  // inline namespace kp31x_cb1

namespace kp31x::classes {

namespace {

constexpr std::size_t kTitle = 32;
// One byte less than m_abLogo holds; get also takes it as the largest logo length it accepts.
constexpr std::size_t kLogoStored = 255;

// ---- Writing: records built in memory, the file written in one pass.

struct Out {
  std::vector<BYTE> d;
  void u8(BYTE v) { d.push_back(v); }
  void u16(WORD v) { u8(BYTE(v)); u8(BYTE(v >> 8)); }
  void raw(const void* p, std::size_t n) {
    const BYTE* b = static_cast<const BYTE*>(p);
    d.insert(d.end(), b, b + n);
  }
  void text(const char* t, std::size_t n) { raw(t, n); }  // the tag and its zero byte
  void title(const char* t) {
    char field[kTitle] = {};
    std::strncpy(field, t, kTitle - 1);
    raw(field, kTitle);
  }
};

void put(Out& o, const C_GroupId& g) {
  o.text("C_GroupId", 10);
  o.u8(g.m_nIndex);
  o.raw(g.m_szName, 255);
  o.u8(g.m_nX);
  o.u8(g.m_nY);
  o.u16(g.m_nLogoLength);
  o.raw(g.m_abLogo, kLogoStored);
}

// Written field by field, since copying the whole struct would carry any padding into the file.
void put_fields(Out& o, const DDI_CALENDAR_FIELDS& f) {
  o.u8(f.a);
  o.u16(f.b);
  o.raw(f.p, 5);
  o.u16(f.c);
  o.raw(f.s, 5);
}

void put(Out& o, const C_Calendar& c) {
  o.text("C_Calendar", 11);
  put_fields(o, c.m_Fields);
  o.raw(c.m_szText, 255);
  o.raw(c.m_szText2, 32);
}

void put(Out& o, const C_ModeName& m) {
  o.text("C_ModeName", 11);
  o.u8(m.m_nMode);
  o.raw(m.m_szName, 32);
}

void put(Out& o, const C_ScmSpeedDial& s) {
  o.text("C_ScmSpeedDial", 15);
  o.u8(s.m_nKey);
  o.u8(s.m_nLocation);
  o.u16(s.m_nMemory);
}

template <typename T>
void put_section(Out& o, const char* title, const C_RecordList<T>& list) {
  o.title(title);
  // The count has 16 bits, so a list must stay within 65535 records to be read back whole.
  o.u16(WORD(list.GetCount()));
  for (const auto& r : list) put(o, *r);
}

// ---- Reading

struct In {
  std::FILE* f;
  bool get(void* p, std::size_t n) { return std::fread(p, 1, n, f) == n; }
  bool u8(BYTE* v) { return get(v, 1); }
  bool u16(WORD* v) {
    BYTE b[2];
    if (!get(b, 2)) return false;
    *v = WORD(b[0] | b[1] << 8);
    return true;
  }
  // A text field compared up to its zero byte.
  bool expect(const char* want, std::size_t n) {
    // One zero beyond the field lets strcmp end inside the buffer even when the n bytes read
    // contain none.
    std::vector<char> field(n + 1, 0);
    return get(field.data(), n) && std::strcmp(field.data(), want) == 0;
  }
};

bool get(In& in, C_GroupId& g) {
  // The && chain reads in file order and stops at the first failure. The length is checked before
  // the logo is read: 255 passes, 256 is refused.
  return in.expect("C_GroupId", 10) && in.u8(&g.m_nIndex) && in.get(g.m_szName, 255) &&
         in.u8(&g.m_nX) && in.u8(&g.m_nY) && in.u16(&g.m_nLogoLength) &&
         g.m_nLogoLength <= kLogoStored && in.get(g.m_abLogo, kLogoStored);
}

bool get(In& in, C_Calendar& c) {
  DDI_CALENDAR_FIELDS& f = c.m_Fields;
  return in.expect("C_Calendar", 11) && in.u8(&f.a) && in.u16(&f.b) && in.get(f.p, 5) &&
         in.u16(&f.c) && in.get(f.s, 5) && in.get(c.m_szText, 255) && in.get(c.m_szText2, 32);
}

bool get(In& in, C_ModeName& m) {
  return in.expect("C_ModeName", 11) && in.u8(&m.m_nMode) && in.get(m.m_szName, 32);
}

bool get(In& in, C_ScmSpeedDial& s) {
  return in.expect("C_ScmSpeedDial", 15) && in.u8(&s.m_nKey) && in.u8(&s.m_nLocation) &&
         in.u16(&s.m_nMemory);
}

template <typename T>
bool get_section(In& in, const char* title, C_RecordList<T>& list) {
  WORD count = 0;
  if (!in.expect(title, kTitle) || !in.u16(&count)) return false;
  for (WORD i = 0; i < count; ++i) {
    auto record = std::make_unique<T>();
    if (!get(in, *record)) return false;
    // A record joins the list only once it is complete; a failed one is freed by its unique_ptr,
    // and those before it stay.
    list.AddTail(std::move(record));
  }
  return true;
}

}  // namespace

bool save_lists(const char* dos_name, const UserLists& lists) {
  if (!dos_name || !*dos_name) return false;
  Out o;
  put_section(o, "CLI GroupIds", lists.groups);
  put_section(o, "Calendar Items", lists.calendar);
  put_section(o, "Mode Names", lists.modes);
  put_section(o, "Speed Dials", lists.speed);

  const std::string target = plat::path::to_host(dos_name);
  const std::string temp = target + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(o.d.data(), 1, o.d.size(), f) == o.d.size();
  // The call stands before && ok so that it runs after a failed write too, as does fclose below,
  // which must release the file. Buffered data can fail as late as these two calls.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

// Emptying comes before the name check, so even a null name clears the lists. The const covers the
// struct's references, not the caller's lists behind them.
bool load_lists(const char* dos_name, const UserLists& lists) {
  lists.groups.RemoveAll();
  lists.calendar.RemoveAll();
  lists.modes.RemoveAll();
  lists.speed.RemoveAll();
  if (!dos_name) return false;
  std::FILE* f = std::fopen(plat::path::to_host(dos_name).c_str(), "rb");
  if (!f) return false;
  In in{f};
  const bool ok = get_section(in, "CLI GroupIds", lists.groups) &&
                  get_section(in, "Calendar Items", lists.calendar) &&
                  get_section(in, "Mode Names", lists.modes) &&
                  get_section(in, "Speed Dials", lists.speed);
  std::fclose(f);
  return ok;
}

}  // namespace kp31x::classes
