// Painting: device contexts over a Qt painter, brushes and bitmaps.
#include "internal.h"

#include <plat/module.h>
#include <plat/resource.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace plat::win::detail {
namespace {

// An HDC is a pointer to one of these. A null painter means the DC has nowhere to draw: the calls
// below still keep its colours and report success, but paint nothing.
struct Dc {
  QPainter* painter = nullptr;
  HWND window = nullptr;
  COLORREF text = 0;
  COLORREF back = RGB(255, 255, 255);
  int mode = OPAQUE;
};

struct Brush {
  COLORREF color;
  bool null;
};

// Only two layouts exist: bpp 1 keeps its pixels in mono and leaves image empty, bpp 32 does the
// reverse. Code that reads pixels must test bpp first.
struct Bitmap {
  int width = 0, height = 0;
  int bpp = 1;
  std::vector<BYTE> mono;  // rows padded to 16 bits
  QImage image;            // colour bitmaps
};

// GDI handles are raw pointers, so membership in this set and the two like it is what proves a
// handle live before it is dereferenced. Objects are inserted on creation and erased in
// DeleteObject.
std::set<void*>& brushes() {
  static auto* s = new std::set<void*>;  // lives to the end of the process
  return *s;
}
struct Font {
  std::string face;
  int pixels;
  bool fixed;
};

std::set<void*>& fonts() {
  static auto* s = new std::set<void*>;  // lives to the end of the process
  return *s;
}
std::set<void*>& bitmaps() {
  static auto* s = new std::set<void*>;  // lives to the end of the process
  return *s;
}
// The DC of a paint in progress, by window. BeginPaint hands out this one when there is an entry.
std::map<HWND, HDC>& paint_dcs() {
  static auto* m = new std::map<HWND, HDC>;  // lives to the end of the process
  return *m;
}

// COLORREF holds red in the low byte, so 0x000080FF gives red 255, green 128, blue 0.
QColor qc(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

Dc* dc_of(HDC h) { return reinterpret_cast<Dc*>(h); }

// Rounds up to whole 16-bit words: width 16 takes 2 bytes, width 17 takes 4.
int mono_row_bytes(int width) { return ((width + 15) / 16) * 2; }

// QImage aligns rows to 32 bits while mono rows are aligned to 16, so the rows are copied one by
// one. At width 16 a source row is 2 bytes and a QImage row 4; one block copy would shift every
// row after the first.
QImage image_of(const Bitmap& b) {
  if (b.bpp != 1) return b.image;
  QImage img(b.width, b.height, QImage::Format_Mono);
  img.setColor(0, qRgb(0, 0, 0));
  img.setColor(1, qRgb(255, 255, 255));
  int rb = mono_row_bytes(b.width);
  for (int y = 0; y < b.height; ++y)
    std::memcpy(img.scanLine(y), b.mono.data() + static_cast<std::size_t>(y * rb),
                static_cast<std::size_t>(std::min(rb, static_cast<int>(img.bytesPerLine()))));
  return img;
}

QString qs(const std::string& ansi) { return QString::fromStdString(plat::text::ansi_to_utf8(ansi)); }

}  // namespace

// The painter is borrowed: free_dc deletes the Dc and leaves the painter alone.
HDC make_dc(QPainter* painter, HWND window) {
  auto* d = new Dc;
  d->painter = painter;
  d->window = window;
  return reinterpret_cast<HDC>(d);
}

void free_dc(HDC dc) { delete dc_of(dc); }

// Returns the previous DC so that a nested paint can put it back with a second call. Passing null
// removes the entry.
HDC set_paint_dc(HWND window, HDC dc) {
  auto& m = paint_dcs();
  HDC old = m.count(window) ? m[window] : nullptr;
  if (dc) m[window] = dc;
  else m.erase(window);
  return old;
}

// Stock brushes are static and not in the set, so they are recognised by address. A null or
// unknown handle is reported as a null brush without being dereferenced, which makes FillRect
// paint nothing.
COLORREF brush_color(HBRUSH b, bool* is_null) {
  bool stock = false;
  for (int i = WHITE_BRUSH; i <= NULL_BRUSH; ++i) stock = stock || GetStockBrush(i) == b;
  if (!b || (!stock && !brushes().count(b))) {
    *is_null = true;
    return 0;
  }
  auto* br = reinterpret_cast<Brush*>(b);
  *is_null = br->null;
  return br->color;
}

}  // namespace plat::win::detail

using namespace plat::win::detail;

HDC BeginPaint(HWND window, PAINTSTRUCT* ps) {
  HDC dc = nullptr;
  auto& m = paint_dcs();
  if (auto it = m.find(window); it != m.end()) dc = it->second;
  bool owned = !dc;
  if (owned) dc = make_dc(nullptr, window);
  if (ps) {
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    ps->fErase = owned ? 1 : 0;  // marks a DC of ours to free at EndPaint
    // The paint rectangle is the whole client area, not just the invalid part. It stays zero if
    // the window is not found, because the struct was cleared first.
    GetClientRect(window, &ps->rcPaint);
  }
  return dc;
}

// A DC that came from set_paint_dc is not freed here, since it belongs to whoever registered it.
BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (ps && ps->fErase) free_dc(ps->hdc);
  return TRUE;
}

// The rectangle and the erase flag are ignored; the request is for the window as a whole.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
  Window* w = get_local(window);
  if (!w) return FALSE;
  qt_update(*w, false);
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  Window* w = get_local(window);
  if (!w) return FALSE;
  qt_update(*w, true);
  return TRUE;
}

// This DC has no painter even during a paint, so drawing through it has no visible effect. It must
// go back through ReleaseDC, which deletes it.
HDC GetDC(HWND window) { return make_dc(nullptr, window); }
int ReleaseDC(HWND, HDC dc) {
  free_dc(dc);
  return 1;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* b = new Brush{color, false};
  brushes().insert(b);
  return reinterpret_cast<HBRUSH>(b);
}

// The array order must match the stock index constants, with the null brush last. DeleteObject
// returns FALSE for these brushes because they are never registered.
HBRUSH GetStockBrush(int index) {
  static Brush stock[] = {{RGB(255, 255, 255), false}, {RGB(192, 192, 192), false},
                          {RGB(128, 128, 128), false}, {RGB(64, 64, 64), false},
                          {RGB(0, 0, 0), false},       {0, true}};
  if (index < 0 || index > NULL_BRUSH) return nullptr;
  return reinterpret_cast<HBRUSH>(&stock[index]);
}

HFONT CreateFont(int height, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                 DWORD pitch_and_family, LPCSTR face) {
  // Only the magnitude of the height is kept, so -13 and 13 both give 13 pixels. The low two bits
  // of the last DWORD are the pitch, and the value 1 there means fixed.
  auto* f = new Font{face ? face : "", height < 0 ? -height : height, (pitch_and_family & 3) == 1};
  fonts().insert(f);
  return reinterpret_cast<HFONT>(f);
}

// The outputs are written only on success.
bool plat::win::detail::font_info(HFONT font, std::string* face, int* pixels, bool* fixed) {
  if (!font || !fonts().count(font)) return false;
  const auto* f = reinterpret_cast<const Font*>(font);
  *face = f->face;
  *pixels = f->pixels;
  *fixed = f->fixed;
  return true;
}

// The set that contains the pointer tells its real type, which delete needs to run the right
// destructor. Erasing first also makes a repeated delete of the same handle return FALSE.
BOOL DeleteObject(void* object) {
  if (fonts().erase(object)) {
    delete static_cast<Font*>(object);
    return TRUE;
  }
  if (brushes().erase(object)) {
    delete static_cast<Brush*>(object);
    return TRUE;
  }
  if (bitmaps().erase(object)) {
    delete static_cast<Bitmap*>(object);
    return TRUE;
  }
  return FALSE;
}

// Right and bottom are exclusive: 0,0,10,10 fills 10 by 10 pixels. The result is 1 even when a
// null brush or a missing painter means nothing was drawn.
int FillRect(HDC dc, const RECT* r, HBRUSH brush) {
  Dc* d = dc_of(dc);
  if (!d || !r) return 0;
  bool none = false;
  COLORREF c = brush_color(brush, &none);
  if (d->painter && !none) d->painter->fillRect(QRect(r->left, r->top, r->right - r->left, r->bottom - r->top), qc(c));
  return 1;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  Dc* d = dc_of(dc);
  if (!d) return 0;
  COLORREF old = d->text;
  d->text = color;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  Dc* d = dc_of(dc);
  if (!d) return 0;
  COLORREF old = d->back;
  d->back = color;
  return old;
}

// The mode is stored unchecked; the text functions treat every value other than OPAQUE as
// transparent.
int SetBkMode(HDC dc, int mode) {
  Dc* d = dc_of(dc);
  if (!d) return 0;
  int old = d->mode;
  d->mode = mode;
  return old;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  Dc* d = dc_of(dc);
  if (!d || !text) return FALSE;
  if (!d->painter) return TRUE;
  // A negative count means the text ends at its NUL; otherwise count is in bytes, taken before the
  // conversion to UTF-8.
  std::string t(text, count < 0 ? std::strlen(text) : static_cast<std::size_t>(count));
  QFontMetrics fm(d->painter->font());
  QString s = qs(t);
  if (d->mode == OPAQUE)
    d->painter->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), qc(d->back));
  d->painter->setPen(qc(d->text));
  // Qt places text by its baseline but y is the top of the text, so the ascent is added: y 20 with
  // ascent 12 draws at 32.
  d->painter->drawText(x, y + fm.ascent(), s);
  return TRUE;
}

int DrawText(HDC dc, LPCSTR text, int count, RECT* r, UINT format) {
  Dc* d = dc_of(dc);
  if (!d || !text || !r) return 0;
  std::string t(text, count < 0 ? std::strlen(text) : static_cast<std::size_t>(count));
  if (!d->painter) return 1;
  int flags = 0;
  // Centre wins if both centre and right are set, and left is the fallback. The vertical flags
  // work the same way, with top as the fallback.
  flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  // By default "&File" shows an underlined F; DT_NOPREFIX keeps the ampersand as text.
  if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
  QRect qr(r->left, r->top, r->right - r->left, r->bottom - r->top);
  // Fills the whole rectangle, where TextOut fills only the extent of the text.
  if (d->mode == OPAQUE) d->painter->fillRect(qr, qc(d->back));
  d->painter->setPen(qc(d->text));
  d->painter->drawText(qr, flags, qs(t));
  // This is the height of one line, even if the text wrapped.
  return QFontMetrics(d->painter->font()).height();
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  if (width <= 0 || height <= 0 || planes != 1) return nullptr;
  auto* b = new Bitmap;
  b->width = width;
  b->height = height;
  if (bpp == 1) {
    b->bpp = 1;
    // Without bits a mono bitmap starts black, since 0 is black, while a colour one starts white.
    b->mono.assign(static_cast<std::size_t>(mono_row_bytes(width) * height), 0);
    if (bits) std::memcpy(b->mono.data(), bits, b->mono.size());
  } else {
    b->bpp = 32;
    b->image = QImage(width, height, QImage::Format_RGB32);
    b->image.fill(Qt::white);
    // Rows of 4-byte pixels need no padding, so one copy is enough. The caller must supply width *
    // height * 4 bytes, whatever depth other than 1 was asked for.
    if (bits) std::memcpy(b->image.bits(), bits, static_cast<std::size_t>(width * height * 4));
  }
  bitmaps().insert(b);
  return reinterpret_cast<HBITMAP>(b);
}

// Copies the smaller of the buffer and the bitmap and returns that byte count. A 3 by 2 mono
// bitmap has 4 bytes, so a size of 100 yields 4.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* out) {
  if (!bitmaps().count(bitmap) || !out || size <= 0) return 0;
  auto* b = reinterpret_cast<Bitmap*>(bitmap);
  if (b->bpp == 1) {
    LONG n = std::min<LONG>(size, static_cast<LONG>(b->mono.size()));
    std::memcpy(out, b->mono.data(), static_cast<std::size_t>(n));
    return n;
  }
  LONG n = std::min<LONG>(size, static_cast<LONG>(b->image.sizeInBytes()));
  std::memcpy(out, b->image.constBits(), static_cast<std::size_t>(n));
  return n;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
  if (!bitmaps().count(bitmap) || !bits) return 0;
  auto* b = reinterpret_cast<Bitmap*>(bitmap);
  if (b->bpp == 1) {
    DWORD n = std::min<DWORD>(size, static_cast<DWORD>(b->mono.size()));
    std::memcpy(b->mono.data(), bits, n);
    return static_cast<LONG>(n);
  }
  DWORD n = std::min<DWORD>(size, static_cast<DWORD>(b->image.sizeInBytes()));
  // bits() detaches the image first, so QImage copies handed out earlier keep their old pixels.
  std::memcpy(b->image.bits(), bits, n);
  return static_cast<LONG>(n);
}

BOOL GetBitmapSize(HBITMAP bitmap, SIZE* out) {
  if (!bitmaps().count(bitmap) || !out) return FALSE;
  auto* b = reinterpret_cast<Bitmap*>(bitmap);
  *out = SIZE{b->width, b->height};
  return TRUE;
}

BOOL DrawBitmap(HDC dc, int x, int y, HBITMAP bitmap) {
  Dc* d = dc_of(dc);
  if (!d || !bitmaps().count(bitmap)) return FALSE;
  if (d->painter) d->painter->drawImage(x, y, image_of(*reinterpret_cast<Bitmap*>(bitmap)));
  return TRUE;
}

HBITMAP LoadBitmapFromBytes(const BYTE* data, DWORD size) {
  if (!data || !size) return nullptr;
  QImage img;
  if (!img.loadFromData(data, static_cast<int>(size), "BMP")) return nullptr;
  auto* b = new Bitmap;
  b->width = img.width();
  b->height = img.height();
  if (img.depth() == 1) {
    b->bpp = 1;
    QImage mono = img.convertToFormat(QImage::Format_Mono);
    // Keep 1 = white whatever the file's palette says.
    bool inverted = mono.colorCount() == 2 && qGray(mono.color(1)) < qGray(mono.color(0));
    int rb = mono_row_bytes(b->width);
    b->mono.assign(static_cast<std::size_t>(rb * b->height), 0);
    // Source rows are 32-bit aligned and ours 16-bit, so each side is stepped by its own row size.
    for (int yy = 0; yy < b->height; ++yy) {
      const uchar* line = mono.constScanLine(yy);
      for (int i = 0; i < rb && i < mono.bytesPerLine(); ++i)
        b->mono[static_cast<std::size_t>(yy * rb + i)] = inverted ? static_cast<BYTE>(~line[i]) : line[i];
    }
  } else {
    b->bpp = 32;
    b->image = img.convertToFormat(QImage::Format_RGB32);
  }
  bitmaps().insert(b);
  return reinterpret_cast<HBITMAP>(b);
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
  const plat::res::Blob* blob = plat::res::find_bitmap(instance, name);
  return blob ? LoadBitmapFromBytes(blob->data, blob->size) : nullptr;
}

// The result is in client coordinates, so it starts at 0,0. A top-level window from 100,50 to
// 500,350 with a 20-pixel menu gives 400 by 280; a menu taller than the window gives height 0.
BOOL GetClientRect(HWND window, RECT* out) {
  Window* w = get_local(window);
  if (!w || !out) return FALSE;
  // A top-level window's menu bar is above its client area.
  int menu = (w->style & WS_CHILD) ? 0 : qt_menu_height(*w);
  *out = RECT{0, 0, w->rect.right - w->rect.left, std::max(0, static_cast<int>(w->rect.bottom - w->rect.top) - menu)};
  return TRUE;
}
