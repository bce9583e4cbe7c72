// Icons: a module's icons are the bytes of .ico files in its resources,
// decoded once per resource; the system's (IDI_HAND, ...) are the style's.
#include "internal.h"

#include <plat/resource.h>

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImageReader>
#include <QStyle>

#include <cstdlib>
#include <string>

namespace plat::win::detail {
namespace {

struct Icon {
  QIcon images;
};

// One handle per icon, as the host gives the same icon to every load. Icons
// are known by their bytes: a module may be unloaded and another loaded at
// its address.
std::map<std::string, Icon*>& loaded() {
  static auto* m = new std::map<std::string, Icon*>;  // lives to the end of the process
  return *m;
}

Icon* icon_data(HICON h) {
  for (auto& [bytes, icon] : loaded())
    if (reinterpret_cast<HICON>(icon) == h) return icon;
  return nullptr;
}

QIcon decode(const plat::res::Blob& blob) {
  QByteArray bytes(reinterpret_cast<const char*>(blob.data), static_cast<qsizetype>(blob.size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ICO");
  QIcon icon;
  for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    QImage img = reader.read();
    if (!img.isNull()) icon.addPixmap(QPixmap::fromImage(img));
  }
  return icon;
}

QStyle::StandardPixmap system_icon(std::uintptr_t id) {
  switch (id) {
    case IDI_HAND: return QStyle::SP_MessageBoxCritical;
    case IDI_QUESTION: return QStyle::SP_MessageBoxQuestion;
    case IDI_EXCLAMATION: return QStyle::SP_MessageBoxWarning;
    case IDI_ASTERISK: return QStyle::SP_MessageBoxInformation;
  }
  return QStyle::SP_DesktopIcon;
}

}  // namespace

HICON icon_from_resource(HINSTANCE instance, LPCSTR name) {
  const plat::res::Blob* blob = plat::res::find_icon(instance, name);
  if (!blob) return nullptr;
  Icon*& icon = loaded()[std::string(reinterpret_cast<const char*>(blob->data), blob->size)];
  if (!icon) {
    qt_ensure_app();
    icon = new Icon{decode(*blob)};
  }
  return reinterpret_cast<HICON>(icon);
}

HICON icon_for_static(HINSTANCE instance, const std::string& text) {
  if (text.empty()) return nullptr;
  if (text[0] == '#') {
    char* end = nullptr;
    unsigned long n = std::strtoul(text.c_str() + 1, &end, 10);
    if (end && !*end && n >= IDI_APPLICATION && n <= IDI_ASTERISK)
      return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(n));
  }
  return icon_from_resource(instance, text.c_str());
}

bool qt_icon(HICON h, QIcon* out) {
  auto id = reinterpret_cast<std::uintptr_t>(h);
  if (id >= IDI_APPLICATION && id <= IDI_ASTERISK) {
    qt_ensure_app();
    *out = QApplication::style()->standardIcon(system_icon(id));
    return true;
  }
  Icon* icon = h ? icon_data(h) : nullptr;
  if (!icon) return false;
  *out = icon->images;
  return true;
}

}  // namespace plat::win::detail
