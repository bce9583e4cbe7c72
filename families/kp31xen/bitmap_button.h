// The wake-up graphic button: shows the phone's 84 x 48 picture as a
// preview and converts it between the phone's layout, the displayed bitmap
// and a .BMP file.
#pragma once

#include <plat/types.h>
#include <plat/window.h>

#include <string>
#include <vector>

class C_BitmapBt {
 public:
  C_BitmapBt();
  virtual ~C_BitmapBt();
  C_BitmapBt(const C_BitmapBt&) = delete;
  C_BitmapBt& operator=(const C_BitmapBt&) = delete;

  static constexpr const char* kClassName = "C_BitmapBt";

  // The button's images until a graphic is built: normal, selected, focused,
  // disabled (bitmap resources of the library; 0 for none).
  BOOL LoadBitmaps(UINT normal, UINT selected = 0, UINT focused = 0, UINT disabled = 0);
  // Binds the button to an owner-drawn button of a dialog.
  BOOL SubclassDlgItem(int id, HWND dialog);
  // Draws the button (its dialog's WM_DRAWITEM for it).
  void DrawItem(const DRAWITEMSTRUCT& item);
  void Redraw();

  virtual BOOL LoadBmpFile(const std::string& path, std::size_t size);
  virtual BOOL BitmapFromBits();
  virtual BOOL SaveBmpFile(const std::string& path);

  void SetBits(const BYTE* bytes, std::size_t count);
  // The phone bytes (empty when none were set or loaded).
  const std::vector<BYTE>& Bits() const { return m_bits; }

  WORD m_nWidth = 0;
  WORD m_nHeight = 0;

 private:
  void SetImage(HBITMAP image);

  std::vector<BYTE> m_fileImage;
  std::vector<BYTE> m_bits;
  HBITMAP m_images[4] = {};
  HBITMAP m_image = nullptr;
  HWND m_hButton = nullptr;
};
