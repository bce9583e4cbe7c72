// The base of every dialog of the main program, the two message dialogs and
// the small control classes the fault-log dialogs use.
#pragma once

#include <dialogs/dialog_ids.h>

#include <plat/fw.h>

#include <memory>
#include <string>

namespace plat::res {
struct Dialog;
}

// A modal dialog that centres itself on the screen at setup and whose Help
// button (998) opens its help topic while it stays open.
class VTDialog : public plat::fw::Dialog {
 public:
  static constexpr UINT kHelpCommand = 0xE801;

  VTDialog(HWND parent, WORD template_id, HINSTANCE module);
  VTDialog(HWND parent, const plat::res::Dialog* tmpl);
  void SetupWindow() override;
  void SetHelpId(long context) { help_context_ = context; }
  long GetHelpId() const { return help_context_; }
  virtual void CmHelp();

 protected:
  // Moves the dialog to the centre of the screen, keeping its size; a dialog
  // larger than the screen gets a negative position.
  void Centre();
  HINSTANCE module_;

 private:
  void Init();
  long help_context_ = 0;
  UINT help_command_ = kHelpCommand;
};

// A message over one of the templates 10500 (with an input line), 10600 (a
// question: 1 is yes), 10700 (error or notice) and 10800 (notice).
class C_MessageDlg : public VTDialog {
 public:
  C_MessageDlg(HWND parent, WORD template_id, const std::string& title, const std::string& text,
               HINSTANCE module, long help_context);
  void SetupWindow() override;
  // With template 10500 copies the entered text into buffer (size bytes with
  // the terminator) and returns it; with any other template nullptr.
  char* GetInputText(char* buffer, std::size_t size) const;

 private:
  struct Buffer {
    char text[255];
    char input[50];
  };
  WORD template_id_;
  std::string title_;
  Buffer buffer_{};
  plat::fw::Edit text_;
  std::unique_ptr<plat::fw::Edit> input_;
};

// The program's own message dialog (template 1300 of the program): caption
// string 1 and the given string of the resource module.
class C_AppMessageDlg : public VTDialog {
 public:
  C_AppMessageDlg(HWND parent, UINT string_id, HINSTANCE module);
  void SetupWindow() override;
  const std::string& GetCaptionText() const { return caption_; }
  const std::string& GetMessageText() const { return text_; }

 private:
  std::string caption_;
  std::string text_;
  plat::fw::Static static_;
};

// Shows a message dialog and returns its result.
int ShowMessage(HWND parent, WORD template_id, const std::string& title, const std::string& text,
                HINSTANCE module, long help_context = 0);
// A resource-module string ("" when missing), at most size - 1 characters.
std::string ModuleString(HINSTANCE module, UINT id, int size = 256);

// A picture check of an entry. The picture: # a digit, ? a letter, & a
// letter (shown in upper case), @ any character, ! any character (shown in
// upper case), *n repeats the next item n times, {} group, [] an optional
// group, a comma separates alternatives, any other character stands for itself.
class C_PictureValidator : public plat::fw::Validator {
 public:
  C_PictureValidator(HWND owner, HINSTANCE module, const std::string& picture, const std::string& caption,
                     const std::string& message);
  bool IsValid(const std::string& text) override;
  // The text as the picture shows it (& and ! upper-cased); nullopt-like
  // false when it does not match.
  bool Apply(const std::string& text, std::string* shown) const;
  // A message box without owner: the message, the caption, OK.
  void Error(HWND control) override;
  // True when the picture itself is well formed.
  bool IsPictureValid() const;

 private:
  std::string picture_;
  std::string caption_;
  std::string message_;
};

// A drop-down combo box that selects by type-ahead: the letters typed one
// after the other select the next item that begins with them.
class C_FieldEdit : public plat::fw::ComboBox {
 public:
  C_FieldEdit(plat::fw::Dialog* parent, int id, std::size_t text_limit = 256);
  ~C_FieldEdit() override;
  // Takes the control's keys and focus; call once the dialog exists (setup).
  void Attach();
  const std::string& GetPrefix() const { return prefix_; }

 private:
  bool Handle(HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT* result);
  std::string prefix_;
  std::uint64_t attached_ = 0;
};

// A control that shows its companion window while it has the focus.
class C_CompanionControl {
 public:
  C_CompanionControl() = default;
  ~C_CompanionControl();
  C_CompanionControl(const C_CompanionControl&) = delete;
  C_CompanionControl& operator=(const C_CompanionControl&) = delete;
  void Attach(HWND control);
  void SetCompanion(HWND companion) { companion_ = companion; }
  HWND GetCompanion() const { return companion_; }

 private:
  HWND companion_ = nullptr;
  std::uint64_t attached_ = 0;
};
