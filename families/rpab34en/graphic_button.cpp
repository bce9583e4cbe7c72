/*
 * Keeps one picture in three forms: the phone's bytes, pixel rows, and a GDI bitmap made from
 * those rows for drawing. Bytes given to SetBits are not shown until BitmapFromBits converts them,
 * whereas LoadBmpFile fills all three forms from a file. Saving starts from the rows, so bytes set
 * but not yet converted do not reach the file.
 */
#include "graphic_button.h"

#include "files/wakeup_graphic.h"

namespace graphic = rq::graphic;

C_BitmapBt::~C_BitmapBt() {
  if (m_image) DeleteObject(m_image);
}

BOOL C_BitmapBt::SubclassDlgItem(int id, HWND dialog) {
  m_hButton = GetDlgItem(dialog, id);
  return m_hButton != nullptr;
}

void C_BitmapBt::DrawItem(const DRAWITEMSTRUCT& item) {
  if (!m_image) return;
  // Half the spare width goes on each side: a button 103 pixels wide puts the 83-pixel picture 10
  // pixels in.
  const int x = item.rcItem.left + ((item.rcItem.right - item.rcItem.left) - graphic::kWidth) / 2;
  const int y = item.rcItem.top + ((item.rcItem.bottom - item.rcItem.top) - graphic::kHeight) / 2;
  DrawBitmap(item.hDC, x, y, m_image);
}

void C_BitmapBt::Redraw() {
  if (m_hButton) InvalidateRect(m_hButton, nullptr, TRUE);
}

void C_BitmapBt::SetImage(const std::vector<BYTE>& rows) {
  m_rows = rows;
  // The object owns the bitmap, so the earlier one is freed before its handle is overwritten.
  if (m_image) DeleteObject(m_image);
  m_image = CreateBitmap(graphic::kWidth, graphic::kHeight, 1, 1, m_rows.data());
  Redraw();
}

void C_BitmapBt::SetBits(const BYTE* bytes, std::size_t count) { m_bits.assign(bytes, bytes + count); }

BOOL C_BitmapBt::LoadBmpFile(const std::string& path, std::size_t size) {
  const auto phone = graphic::load_bmp(path);
  if (!phone) return FALSE;
  // The phone buffer is one byte longer than the picture, that byte clear.
  std::vector<BYTE> bits(size + 1, 0);
  std::copy_n(phone->begin(), std::min(size, phone->size()), bits.begin());
  SetImage(graphic::rows_from_phone(*phone));
  if (!m_image) return FALSE;
  m_bits = std::move(bits);
  return TRUE;
}

BOOL C_BitmapBt::BitmapFromBits() {
  SetImage(graphic::rows_from_phone(m_bits));
  return m_image != nullptr;
}

std::vector<BYTE> C_BitmapBt::BmpFile() const {
  if (m_rows.empty()) return {};
  return graphic::bmp_from_rows(graphic::rows_from_phone(graphic::phone_from_rows(m_rows)));
}

BOOL C_BitmapBt::SaveBmpFile(const std::string& path) {
  if (m_rows.empty()) return FALSE;
  return graphic::save_bmp(path, graphic::phone_from_rows(m_rows)) ? TRUE : FALSE;
}
