/*
 * Holds one picture in two forms, the phone's bytes and a bitmap for drawing, and converts between
 * them and a file. Bytes come in through LoadBmpFile, which also builds the bitmap, or through
 * SetBits, after which BitmapFromBits has to be called to update the preview. Width and height
 * must be set before any conversion, since every size is worked out from them. The button owns its
 * bitmaps and deletes them when they are replaced or at its end.
 */
#include "bitmap_button.h"

#include "files/phone_graphic.h"

#include <uicore/app.h>

#include <plat/file.h>
#include <plat/module.h>
#include <plat/path.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

C_BitmapBt::C_BitmapBt() = default;

C_BitmapBt::~C_BitmapBt() {
  for (HBITMAP b : m_images) {
    if (b) DeleteObject(b);
  }
  if (m_image) DeleteObject(m_image);
}

BOOL C_BitmapBt::LoadBitmaps(UINT normal, UINT selected, UINT focused, UINT disabled) {
  const UINT ids[] = {normal, selected, focused, disabled};
  for (int i = 0; i < 4; ++i) {
    if (m_images[i]) DeleteObject(m_images[i]);
    m_images[i] = ids[i] ? LoadBitmap(GetUiApp()->GetInstance(), MAKEINTRESOURCE(static_cast<WORD>(ids[i]))) : nullptr;
  }
  // Only the normal image is required; the other three may be missing.
  return m_images[0] != nullptr;
}

BOOL C_BitmapBt::SubclassDlgItem(int id, HWND dialog) {
  m_hButton = GetDlgItem(dialog, id);
  return m_hButton != nullptr;
}

void C_BitmapBt::DrawItem(const DRAWITEMSTRUCT& item) {
  // A built graphic takes the place of the resource image.
  HBITMAP shown = m_image ? m_image : m_images[0];
  if (!shown) return;
  SIZE size{};
  GetBitmapSize(shown, &size);
  // Centres the picture: 84 pixels in a rectangle 100 wide start 8 from its left edge.
  const int x = item.rcItem.left + ((item.rcItem.right - item.rcItem.left) - size.cx) / 2;
  const int y = item.rcItem.top + ((item.rcItem.bottom - item.rcItem.top) - size.cy) / 2;
  DrawBitmap(item.hDC, x, y, shown);
}

void C_BitmapBt::Redraw() {
  if (m_hButton) InvalidateRect(m_hButton, nullptr, TRUE);
}

void C_BitmapBt::SetImage(HBITMAP image) {
  // Takes ownership of the new bitmap. Passing the handle already held would delete it and then
  // keep it.
  if (m_image) DeleteObject(m_image);
  m_image = image;
  Redraw();
}

void C_BitmapBt::SetBits(const BYTE* bytes, std::size_t count) { m_bits.assign(bytes, bytes + count); }

BOOL C_BitmapBt::LoadBmpFile(const std::string& path, std::size_t size) {
  std::unique_ptr<std::FILE, FileCloser> file(plat::path::fopen(path, "rb"));
  if (!file) return FALSE;
  // No more than one byte past what the picture's file can be: a larger
  // file is refused without reading it all.
  std::vector<BYTE> image(kp31xen::bmp_file_size(m_nWidth, m_nHeight) + 1);
  // Cut to the bytes really read, so the conversion sees the file's true length, and the extra
  // byte gives away a file that is too long.
  image.resize(std::fread(image.data(), 1, image.size(), file.get()));
  if (std::ferror(file.get())) return FALSE;
  // A refused file leaves the button's picture as it was.
  std::vector<BYTE> bits = kp31xen::phone_from_bmp(image, m_nWidth, m_nHeight, size);
  if (bits.empty()) return FALSE;
  const std::vector<BYTE> rows = kp31xen::display_rows(bits.data(), m_nWidth, m_nHeight);
  HBITMAP bitmap = CreateBitmap(m_nWidth, m_nHeight, 1, 1, rows.data());
  if (!bitmap) return FALSE;
  // Members change only from here on, after every step that can fail.
  m_fileImage = std::move(image);
  m_bits = std::move(bits);
  SetImage(bitmap);
  return TRUE;
}

BOOL C_BitmapBt::BitmapFromBits() {
  // The conversion gets a bare pointer without a length, so too few bytes have to be refused
  // first.
  if (m_bits.size() < kp31xen::phone_graphic_size(m_nWidth, m_nHeight)) return FALSE;
  const std::vector<BYTE> rows = kp31xen::display_rows(m_bits.data(), m_nWidth, m_nHeight);
  HBITMAP bitmap = CreateBitmap(m_nWidth, m_nHeight, 1, 1, rows.data());
  if (!bitmap) return FALSE;
  m_fileImage = kp31xen::bmp_from_phone(m_bits.data(), m_nWidth, m_nHeight);
  SetImage(bitmap);
  return TRUE;
}

BOOL C_BitmapBt::SaveBmpFile(const std::string& path) {
  // The file image only shows that a picture has been built; what is written is made anew from the
  // phone's bytes.
  if (m_fileImage.empty() || m_bits.size() < kp31xen::phone_graphic_size(m_nWidth, m_nHeight)) return FALSE;
  // Written beside the old picture and renamed over it: a write that
  // cannot finish leaves the picture saved before.
  const std::vector<BYTE> image = kp31xen::bmp_from_phone(m_bits.data(), m_nWidth, m_nHeight);
  return plat::file::write_whole(path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()))
             ? TRUE
             : FALSE;
}
