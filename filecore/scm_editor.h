// The short code memory editor (template 134): all entries of the phone
// read into a list, edited one at a time, written back, and saved to or
// loaded from an SCM file.
//
// It serves every family whose control class keeps one entry at a time
// (number, name, index, the character checks and the entry count under
// their usual names). A family derives its dialog from `ScmEditor`, gives
// the texts and rules that differ in an `ScmPolicy`, sets the base dialog's
// prompts, and puts the phone into the mode its entries are edited in
// (`PreparePhone`).
#pragma once

#include "files/scm_file.h"

#include <uicore/common_dialogs.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace rq::scm {

// What the editor drives of a family's control object: the entry at the
// index, in the phone's (OEM) characters.
class EntryObject {
 public:
  virtual ~EntryObject() = default;
  virtual WORD Count() = 0;
  virtual Limits Sizes() = 0;
  virtual WORD& Index() = 0;
  virtual std::string Name() = 0;
  virtual std::string Number() = 0;
  // Each text cut to its limit.
  virtual void Set(const std::string& name, const std::string& number) = 0;
  // Characters the phone cannot keep become '?' in the text (false then).
  virtual bool CheckName(std::string& text) = 0;
  virtual bool CheckNumber(std::string& text) = 0;
  virtual WORD Status() = 0;
};

template <typename Scm>
class EntryObjectOf final : public EntryObject {
 public:
  explicit EntryObjectOf(Scm& scm) : o_(scm) {}
  WORD Count() override { return o_.GETNUMBEROFENTRIES(); }
  // Never wider than the object's own texts.
  Limits Sizes() override {
    return {std::min<std::size_t>(o_.GETSCMNAMEMAXLEN(), sizeof o_.m_szName - 1),
            std::min<std::size_t>(o_.GETSCMNUMBERMAXLEN(), sizeof o_.m_szNumber - 1)};
  }
  WORD& Index() override { return o_.m_nIndex; }
  std::string Name() override { return std::string(o_.m_szName, strnlen(o_.m_szName, sizeof o_.m_szName)); }
  std::string Number() override {
    return std::string(o_.m_szNumber, strnlen(o_.m_szNumber, sizeof o_.m_szNumber));
  }
  void Set(const std::string& name, const std::string& number) override {
    copy(o_.m_szName, name);
    copy(o_.m_szNumber, number);
  }
  bool CheckName(std::string& text) override { return o_.CHECKNAMECHARS(text.data()) != 0; }
  bool CheckNumber(std::string& text) override { return o_.CHECKNUMBERCHARS(text.data()) != 0; }
  WORD Status() override { return o_.GETSTATUS(); }

 private:
  template <std::size_t N>
  static void copy(char (&to)[N], const std::string& from) {
    const std::size_t n = std::min(from.size(), N - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
  }
  Scm& o_;
};

// What differs between the families' editors beyond the base dialog's
// prompts.
struct ScmPolicy {
  // The error boxes' string ids, in the order ShowErrors shows them.
  UINT invalid_format, name_too_long, number_too_long, bad_number_char, bad_name_char;
  NumberEnd number_end;
  // True: a phone that cannot be put into the editor's mode ends the dialog
  // (3). False: the dialog stays open with empty entries, nothing read.
  bool close_on_mode_failure;
};

}  // namespace rq::scm

class ScmEditor : public C_CoreScmDialog {
 public:
  template <typename Scm>
  ScmEditor(Scm& scm, HWND parent, const rq::scm::ScmPolicy& policy)
      : ScmEditor(uicore::wrap(scm), std::make_unique<rq::scm::EntryObjectOf<Scm>>(scm), parent, policy) {}

  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL OnInitDialog() override;
  void ReadFromPhone() override;  // all entries
  void WriteToPhone() override;   // all entries
  BOOL LoadFile(const std::string& path) override;
  BOOL SaveFile(const std::string& path) override;

  std::string FormatLine(WORD index, const std::string& number, const std::string& name) const;
  void ShowErrors();

 protected:
  ScmEditor(std::unique_ptr<uicore::PciObject> control, std::unique_ptr<rq::scm::EntryObject> entries,
            HWND parent, const rq::scm::ScmPolicy& policy);
  // The phone put into the mode its entries are edited in; false when that
  // failed.
  virtual bool PreparePhone() = 0;

  void OnSelChange();
  // The dialog's own fields shown, the control object's entry untouched.
  void ShowFields();
  // One entry's list line into the dialog's fields, shown and stored.
  void TakeLine(WORD index);
  void ReplaceLine(WORD index, const std::string& line);
  void BeginLoop(const char* text);
  // True when the loop should stop here (Cancel pressed).
  bool Progress(const char* format, WORD index, WORD count);
  void EndLoop();
  // The sentence that says how many entries are not known, followed by
  // `consequence`; empty when every entry is.
  std::string UnknownEntries(const char* consequence) const;

  std::unique_ptr<rq::scm::EntryObject> m_pEntries;
  rq::scm::ScmPolicy m_policy;
  std::string m_strName, m_strNumber, m_strLocation;
  WORD m_bShowOnly = 1;
  rq::scm::Errors m_errors;
  // Entries whose contents are known (read, loaded or edited): writing all
  // would blank the others in the phone.
  std::vector<bool> m_known;
  C_CoreMessageDialog* m_pMessage = nullptr;
  bool m_bExchanging = false;
};
