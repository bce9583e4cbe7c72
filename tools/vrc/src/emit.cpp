// Writes the resources as static tables of the platform's resource types.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "vrc.h"

namespace vrc {
namespace {

// A C++ text literal holding the bytes as they are: printable ASCII stays,
// everything else (Windows-1252 letters included) becomes an octal escape.
std::string quote(const std::string& s) {
  std::string out = "\"";
  for (const unsigned char c : s) {
    if (c == '"' || c == '\\' || c == '?') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string opt_quote(const std::optional<std::string>& s) { return s ? quote(*s) : "nullptr"; }

std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08Xu", v);
  return buf;
}

std::string id_of(const ResId& id) {
  return id.number >= 0 ? "{" + std::to_string(id.number) + ", nullptr}" : "{-1, " + quote(id.name) + "}";
}

class Writer {
 public:
  std::string run(const Resources& res, const std::vector<std::string>& scripts) {
    o_ << "// Resources compiled by vrc from";
    for (const auto& s : scripts) o_ << " " << s.substr(s.rfind('/') + 1);
    o_ << ". Do not edit.\n#include <plat/resource.h>\n\nnamespace {\nusing namespace plat::res;\n\n";

    const std::string strings = write_strings(res.strings);
    const std::string menus = write_menus(res.menus);
    const std::string accels = write_accels(res.accels);
    const std::string dialogs = write_dialogs(res.dialogs);
    const std::string bitmaps = write_blobs(res.bitmaps, "kBitmap");
    const std::string icons = write_blobs(res.icons, "kIcon");
    const std::string version = res.version ? write_version(*res.version) : "nullptr";

    o_ << "}  // namespace\n\nextern \"C\" const plat::res::Table vardo_resource_table = {\n"
       << "    " << strings << ", " << res.strings.size() << ",\n"
       << "    " << menus << ", " << res.menus.size() << ",\n"
       << "    " << accels << ", " << res.accels.size() << ",\n"
       << "    " << dialogs << ", " << res.dialogs.size() << ",\n"
       << "    " << bitmaps << ", " << res.bitmaps.size() << ",\n"
       << "    " << icons << ", " << res.icons.size() << ",\n"
       << "    " << version << "};\n";
    return o_.str();
  }

 private:
  std::string write_strings(std::vector<StringEntry> strings) {
    if (strings.empty()) return "nullptr";
    // Sorted by id, for a binary search.
    std::sort(strings.begin(), strings.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    o_ << "const String kStrings[] = {\n";
    for (const auto& s : strings) o_ << "    {" << s.id << ", " << quote(s.text) << "},\n";
    o_ << "};\n\n";
    return "kStrings";
  }

  // Children first: an array is defined before the popup that points to it.
  std::string write_items(const std::vector<MenuItem>& items, const std::string& name) {
    std::vector<std::string> child_names(items.size(), "nullptr");
    for (std::size_t i = 0; i < items.size(); ++i)
      if (!items[i].children.empty())
        child_names[i] = write_items(items[i].children, name + "_" + std::to_string(i));
    o_ << "const MenuItem " << name << "[] = {\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
      const MenuItem& it = items[i];
      o_ << "    {" << quote(it.text) << ", " << it.id << ", 0x" << std::hex << it.flags << std::dec << ", "
         << child_names[i] << ", " << it.children.size() << "},\n";
    }
    o_ << "};\n\n";
    return name;
  }

  std::string write_menus(const std::vector<Menu>& menus) {
    if (menus.empty()) return "nullptr";
    std::vector<std::string> names;
    for (std::size_t i = 0; i < menus.size(); ++i)
      names.push_back(menus[i].items.empty() ? "nullptr"
                                             : write_items(menus[i].items, "kMenu" + std::to_string(i)));
    o_ << "const Menu kMenus[] = {\n";
    for (std::size_t i = 0; i < menus.size(); ++i)
      o_ << "    {" << id_of(menus[i].id) << ", " << names[i] << ", " << menus[i].items.size() << "},\n";
    o_ << "};\n\n";
    return "kMenus";
  }

  std::string write_accels(const std::vector<AccelTable>& tables) {
    if (tables.empty()) return "nullptr";
    for (std::size_t i = 0; i < tables.size(); ++i) {
      if (tables[i].entries.empty()) continue;
      o_ << "const Accel kAccel" << i << "[] = {\n";
      for (const auto& a : tables[i].entries)
        o_ << "    {0x" << std::hex << a.flags << ", 0x" << a.key << ", 0x" << a.cmd << std::dec << "},\n";
      o_ << "};\n\n";
    }
    o_ << "const AccelTable kAccels[] = {\n";
    for (std::size_t i = 0; i < tables.size(); ++i)
      o_ << "    {" << id_of(tables[i].id) << ", "
         << (tables[i].entries.empty() ? std::string("nullptr") : "kAccel" + std::to_string(i)) << ", "
         << tables[i].entries.size() << "},\n";
    o_ << "};\n\n";
    return "kAccels";
  }

  std::string write_dialogs(const std::vector<Dialog>& dialogs) {
    if (dialogs.empty()) return "nullptr";
    for (std::size_t i = 0; i < dialogs.size(); ++i) {
      if (dialogs[i].controls.empty()) continue;
      o_ << "const DialogItem kDialog" << i << "[] = {\n";
      for (const auto& c : dialogs[i].controls)
        o_ << "    {" << quote(c.class_name) << ", " << c.id << ", " << quote(c.text) << ", " << hex(c.style)
           << ", " << hex(c.ex_style) << ", " << c.x << ", " << c.y << ", " << c.cx << ", " << c.cy << "},\n";
      o_ << "};\n\n";
    }
    o_ << "const Dialog kDialogs[] = {\n";
    for (std::size_t i = 0; i < dialogs.size(); ++i) {
      const Dialog& d = dialogs[i];
      o_ << "    {" << id_of(d.id) << ", " << hex(d.style) << ", " << hex(d.ex_style) << ", " << d.x << ", "
         << d.y << ", " << d.cx << ", " << d.cy << ", " << quote(d.caption) << ", " << opt_quote(d.font_name)
         << ", " << d.font_size << ", " << opt_quote(d.class_name) << ", " << opt_quote(d.menu) << ", "
         << (d.controls.empty() ? std::string("nullptr") : "kDialog" + std::to_string(i)) << ", "
         << d.controls.size() << "},\n";
    }
    o_ << "};\n\n";
    return "kDialogs";
  }

  std::string write_blobs(const std::vector<Blob>& blobs, const std::string& name) {
    if (blobs.empty()) return "nullptr";
    for (std::size_t i = 0; i < blobs.size(); ++i) {
      o_ << "const BYTE " << name << i << "[] = {";
      for (std::size_t k = 0; k < blobs[i].data.size(); ++k) {
        if (k % 16 == 0) o_ << "\n   ";
        o_ << " " << static_cast<unsigned>(blobs[i].data[k]) << ",";
      }
      o_ << "\n};\n\n";
    }
    o_ << "const Blob " << name << "s[] = {\n";
    for (std::size_t i = 0; i < blobs.size(); ++i)
      o_ << "    {" << id_of(blobs[i].id) << ", " << name << i << ", " << blobs[i].data.size() << "},\n";
    o_ << "};\n\n";
    return name + "s";
  }

  std::string write_version(const Version& v) {
    for (std::size_t i = 0; i < v.blocks.size(); ++i) {
      if (v.blocks[i].values.empty()) continue;
      o_ << "const VersionString kVersionStrings" << i << "[] = {\n";
      for (const auto& kv : v.blocks[i].values) o_ << "    {" << quote(kv.first) << ", " << quote(kv.second) << "},\n";
      o_ << "};\n\n";
    }
    std::string blocks = "nullptr";
    if (!v.blocks.empty()) {
      o_ << "const VersionBlock kVersionBlocks[] = {\n";
      for (std::size_t i = 0; i < v.blocks.size(); ++i)
        o_ << "    {" << hex(v.blocks[i].translation) << ", "
           << (v.blocks[i].values.empty() ? std::string("nullptr") : "kVersionStrings" + std::to_string(i)) << ", "
           << v.blocks[i].values.size() << "},\n";
      o_ << "};\n\n";
      blocks = "kVersionBlocks";
    }
    std::string translations = "nullptr";
    if (!v.translations.empty()) {
      o_ << "const DWORD kTranslations[] = {";
      for (const auto t : v.translations) o_ << hex(t) << ", ";
      o_ << "};\n\n";
      translations = "kTranslations";
    }
    const auto four = [](const std::uint16_t* w) {
      return "{" + std::to_string(w[0]) + ", " + std::to_string(w[1]) + ", " + std::to_string(w[2]) + ", " +
             std::to_string(w[3]) + "}";
    };
    o_ << "const Version kVersion = {" << four(v.file_version) << ", " << four(v.product_version) << ", "
       << translations << ", " << v.translations.size() << ", " << blocks << ", " << v.blocks.size() << "};\n\n";
    return "&kVersion";
  }

  std::ostringstream o_;
};

}  // namespace

std::string emit(const Resources& res, const std::vector<std::string>& scripts) {
  return Writer().run(res, scripts);
}

}  // namespace vrc
