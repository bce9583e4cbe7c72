// The wake-up graphic button of the phones that keep an 83 x 40 picture:
// shows it as a preview and converts it between the phone's 415 bytes, the
// shown bitmap and a .BMP file (the conversions are files/wakeup_graphic's).
#pragma once

#include <plat/types.h>
#include <plat/window.h>

#include <string>
#include <vector>

class C_BitmapBt {
 public:
  C_BitmapBt() = default;
  virtual ~C_BitmapBt();
  C_BitmapBt(const C_BitmapBt&) = delete;
  C_BitmapBt& operator=(const C_BitmapBt&) = delete;

  static constexpr const char* kClassName = "C_BitmapBt";

  // Binds the button to an owner-drawn button of a dialog.
  BOOL SubclassDlgItem(int id, HWND dialog);
  // Draws the picture centred on the button (its dialog's WM_DRAWITEM).
  void DrawItem(const DRAWITEMSTRUCT& item);
  void Redraw();

  // A refused or unreadable file leaves the picture and the phone bytes as
  // they were. `size` is the phone buffer's length (415).
  virtual BOOL LoadBmpFile(const std::string& path, std::size_t size);
  virtual BOOL BitmapFromBits();
  virtual BOOL SaveBmpFile(const std::string& path);
  // The bytes SaveBmpFile writes (none without a picture).
  std::vector<BYTE> BmpFile() const;

  void SetBits(const BYTE* bytes, std::size_t count);
  // The phone bytes (empty when none were set or loaded).
  const std::vector<BYTE>& Bits() const { return m_bits; }

 private:
  void SetImage(const std::vector<BYTE>& rows);

  std::vector<BYTE> m_rows;  // the shown picture, top row first
  std::vector<BYTE> m_bits;
  HBITMAP m_image = nullptr;
  HWND m_hButton = nullptr;
};
