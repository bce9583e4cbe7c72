/*
 * Builds the shared dialog pieces: a centred base dialog with a Help button, message dialogs, a
 * picture check for typed text, a type-ahead combo box and a control that shows a companion window
 * while it has the focus. Work that needs a window handle waits for SetupWindow, which runs the
 * base step first. The picture check parses its pattern into a tree and then matches text against
 * it with backtracking. The last two hook a window's messages through plat::win::attach and must
 * detach before they go, since their handlers capture this.
 */
#include <dialogs/vtdialog.h>

#include <app/trace.h>

#include <plat/module.h>
#include <plat/resource.h>
#include <plat/window.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <vector>

// ---- VTDialog ----

VTDialog::VTDialog(HWND parent, WORD template_id, HINSTANCE module)
    : plat::fw::Dialog(parent, MAKEINTRESOURCE(template_id), module), module_(module) {
  Init();
}

VTDialog::VTDialog(HWND parent, const plat::res::Dialog* tmpl) : plat::fw::Dialog(parent, tmpl), module_(nullptr) {
  Init();
}

// Both constructors come through here, so the Help button works whether the template came from a
// module or from memory.
void VTDialog::Init() {
  OnCommand(IDC_HELP_BUTTON, [this] { CmHelp(); });
}

void VTDialog::SetupWindow() {
  plat::fw::Dialog::SetupWindow();
  Centre();
}

// Halves are taken separately, so a 300 pixel wide dialog on a 1024 pixel screen gets left = 512 -
// 150 = 362. A dialog wider than the screen gets a negative left and hangs over both edges
// equally.
void VTDialog::Centre() {
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  RECT window;
  if (!GetWindowRect(GetHandle(), &window)) {
    DebugTrace("VTDialog::ThisWindow is NULL\n");
    return;
  }
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  const int left = screen_width / 2 - width / 2;
  const int top = screen_height / 2 - height / 2;
  // SWP_NOSIZE makes the two zeros for width and height count for nothing; only the position
  // changes.
  SetWindowPos(GetHandle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void VTDialog::CmHelp() {
  DebugTrace("VTDialog::CmHelp ID%ld", help_context_);
  // The application's filter takes the command out of the queue and opens
  // the topic; the dialog stays open and never sees it.
  PostMessage(GetHandle(), WM_COMMAND, help_command_, static_cast<LPARAM>(help_context_));
  // Lets the posted command reach the filter now, before the button handler returns.
  plat::win::pump_waiting();
}

// ---- Messages ----

std::string ModuleString(HINSTANCE module, UINT id, int size) {
  // The buffer starts as zeros, so an id that loads nothing gives an empty string. The size counts
  // the terminator: 250 leaves room for 249 characters.
  std::vector<char> text(static_cast<std::size_t>(size > 0 ? size : 1));
  LoadString(module, id, text.data(), size);
  return text.data();
}

int ShowMessage(HWND parent, WORD template_id, const std::string& title, const std::string& text,
                HINSTANCE module, long help_context) {
  C_MessageDlg dlg(parent, template_id, title, text, module, help_context);
  return dlg.Execute();
}

// The text travels to the control through buffer_, which is a member and so still holds the typed
// input when GetInputText is called after Execute.
C_MessageDlg::C_MessageDlg(HWND parent, WORD template_id, const std::string& title, const std::string& text,
                           HINSTANCE module, long help_context)
    : VTDialog(parent, template_id, module),
      template_id_(template_id),
      title_(title),
      text_(this, IDC_MESSAGE_TEXT, sizeof buffer_.text) {
  // Only the input template gets an edit object; for the other templates input_ stays empty.
  if (template_id == IDD_MESSAGE_INPUT) input_ = std::make_unique<plat::fw::Edit>(this, IDC_MESSAGE_INPUT, sizeof buffer_.input);
  std::strncpy(buffer_.text, text.c_str(), sizeof buffer_.text - 1);
  SetTransferBuffer(&buffer_);
  SetHelpId(help_context);
}

void C_MessageDlg::SetupWindow() {
  VTDialog::SetupWindow();
  SetCaption(title_);
}

// Returns null and leaves the caller's buffer alone unless the dialog uses the input template.
// Longer input is cut to size - 1 characters, and the terminator is set by hand because strncpy
// adds none when the source fills the space.
char* C_MessageDlg::GetInputText(char* buffer, std::size_t size) const {
  if (template_id_ != IDD_MESSAGE_INPUT || !buffer || size == 0) return nullptr;
  std::strncpy(buffer, buffer_.input, size - 1);
  buffer[size - 1] = '\0';
  return buffer;
}

// The strings come from the given module, with string 1 as the caption, while the template is
// looked up with a null module.
C_AppMessageDlg::C_AppMessageDlg(HWND parent, UINT string_id, HINSTANCE module)
    : VTDialog(parent, IDD_APP_MESSAGE, nullptr),
      caption_(ModuleString(module, 1, 250)),
      text_(ModuleString(module, string_id, 250)),
      static_(this, IDC_APP_MESSAGE_TEXT, 255) {}

void C_AppMessageDlg::SetupWindow() {
  VTDialog::SetupWindow();
  SetCaption(caption_);
  static_.SetText(text_);
}

// ---- Picture check ----

namespace {

// Declared ahead because a node holds sequences of further nodes.
struct PictureNode;
using Sequence = std::vector<PictureNode>;
using Alternatives = std::vector<Sequence>;

struct PictureNode {
  enum Kind { kLiteral, kDigit, kLetter, kUpperLetter, kAny, kUpperAny, kGroup, kOptional, kRepeat } kind;
  char literal = 0;
  int count = 0;  // kRepeat: times; 0 means any number
  Alternatives alternatives;  // kGroup, kOptional
  Sequence repeated;          // kRepeat: one node
};

// Recursive descent over the picture: alternatives are split by commas, a sequence is a run of
// items, and an item may hold alternatives again. Once ok_ turns false the loops over items and
// alternatives stop. The picture is kept by reference and must outlive the parser.
class PictureParser {
 public:
  explicit PictureParser(const std::string& p) : p_(p) {}
  bool Parse(Alternatives& out) {
    ParseAlternatives(out);
    // The whole picture must be used up: a stray closing bracket as in "#}" ends the sequence
    // early and leaves i_ at 1 of 2, so the parse fails. An empty picture gives one empty sequence
    // and is valid.
    return ok_ && i_ == p_.size();
  }

 private:
  void ParseAlternatives(Alternatives& out) {
    out.emplace_back();
    ParseSequence(out.back());
    while (ok_ && i_ < p_.size() && p_[i_] == ',') {
      ++i_;
      out.emplace_back();
      ParseSequence(out.back());
    }
  }
  // Stops before a comma or closing bracket without consuming it, so that the caller decides what
  // it means.
  void ParseSequence(Sequence& out) {
    while (ok_ && i_ < p_.size() && p_[i_] != ',' && p_[i_] != '}' && p_[i_] != ']') {
      out.emplace_back();
      ParseItem(out.back());
    }
  }
  void ParseItem(PictureNode& node) {
    const char c = p_[i_++];
    switch (c) {
      case '#': node.kind = PictureNode::kDigit; return;
      case '?': node.kind = PictureNode::kLetter; return;
      case '&': node.kind = PictureNode::kUpperLetter; return;
      case '@': node.kind = PictureNode::kAny; return;
      case '!': node.kind = PictureNode::kUpperAny; return;
      case '*': {
        node.kind = PictureNode::kRepeat;
        while (i_ < p_.size() && std::isdigit(static_cast<unsigned char>(p_[i_]))) {
          node.count = node.count * 10 + (p_[i_++] - '0');
          if (node.count > 1000) ok_ = false;
        }
        // A star needs something to repeat, so "*3" or "{*}" is refused. This check also keeps the
        // nested ParseItem from reading past the end.
        if (i_ >= p_.size() || p_[i_] == ',' || p_[i_] == '}' || p_[i_] == ']') {
          ok_ = false;
          return;
        }
        // The star takes just one item; a longer pattern has to be put in braces, as in "*2{#,A}".
        node.repeated.emplace_back();
        ParseItem(node.repeated.back());
        return;
      }
      case '{':
      case '[': {
        node.kind = c == '{' ? PictureNode::kGroup : PictureNode::kOptional;
        ParseAlternatives(node.alternatives);
        const char close = c == '{' ? '}' : ']';
        // The inner parse stops at either kind of closing bracket, so the match is checked here:
        // "{#]" and "{#" both fail.
        if (i_ >= p_.size() || p_[i_] != close) {
          ok_ = false;
          return;
        }
        ++i_;
        return;
      }
      default:
        node.kind = PictureNode::kLiteral;
        node.literal = c;
    }
  }
  const std::string& p_;
  std::size_t i_ = 0;
  bool ok_ = true;
};

// Each method receives the rest of the match as next and returns true only if that rest succeeds
// too, which lets an earlier choice be tried again. A failed branch may leave characters in
// shown_, but the branch that succeeds writes each position it passes. shown_ must be as long as
// the text.
class PictureMatcher {
 public:
  using Next = std::function<bool(std::size_t)>;
  PictureMatcher(const std::string& text, std::string& shown) : t_(text), shown_(shown) {}

  bool Alternatives_(const Alternatives& alts, std::size_t pos, const Next& next) {
    for (const Sequence& s : alts)
      if (Seq(s, 0, pos, next)) return true;
    return false;
  }
  bool Seq(const Sequence& s, std::size_t i, std::size_t pos, const Next& next) {
    if (i == s.size()) return next(pos);
    return Item(s[i], pos, [&](std::size_t p) { return Seq(s, i + 1, p, next); });
  }
  bool Item(const PictureNode& n, std::size_t pos, const Next& next) {
    // At the end of the text more is false and short-circuits each take, which would otherwise
    // write past shown_.
    const bool more = pos < t_.size();
    const unsigned char c = more ? static_cast<unsigned char>(t_[pos]) : 0;
    auto take = [&](char shown) {
      shown_[pos] = shown;
      return next(pos + 1);
    };
    switch (n.kind) {
      case PictureNode::kLiteral: return more && c == static_cast<unsigned char>(n.literal) && take(n.literal);
      case PictureNode::kDigit: return more && std::isdigit(c) && take(static_cast<char>(c));
      case PictureNode::kLetter: return more && std::isalpha(c) && take(static_cast<char>(c));
      case PictureNode::kUpperLetter:
        return more && std::isalpha(c) && take(static_cast<char>(std::toupper(c)));
      case PictureNode::kAny: return more && take(static_cast<char>(c));
      case PictureNode::kUpperAny: return more && take(static_cast<char>(std::toupper(c)));
      case PictureNode::kGroup: return Alternatives_(n.alternatives, pos, next);
      // Tried with the option first, then without: for "[##]-#" and "-1" the two digits fail on
      // '-', and the match goes on from position 0.
      case PictureNode::kOptional: return Alternatives_(n.alternatives, pos, next) || next(pos);
      case PictureNode::kRepeat:
        if (n.count > 0) return Times(n.repeated.front(), n.count, pos, next);
        return Any(n.repeated.front(), pos, next);
    }
    return false;
  }
  bool Times(const PictureNode& n, int count, std::size_t pos, const Next& next) {
    if (count == 0) return next(pos);
    return Item(n, pos, [&](std::size_t p) { return Times(n, count - 1, p, next); });
  }
  // Takes as many repeats as it can and gives them back one at a time when the rest fails; no
  // repeat at all is allowed. The p > pos test ends the recursion for an item that can match
  // nothing, such as "*[#]".
  bool Any(const PictureNode& n, std::size_t pos, const Next& next) {
    if (Item(n, pos, [&](std::size_t p) { return p > pos && Any(n, p, next); })) return true;
    return next(pos);
  }

 private:
  const std::string& t_;
  std::string& shown_;
};

}  // namespace

C_PictureValidator::C_PictureValidator(HWND, HINSTANCE, const std::string& picture, const std::string& caption,
                                       const std::string& message)
    : picture_(picture), caption_(caption), message_(message) {}

bool C_PictureValidator::IsPictureValid() const {
  Alternatives alts;
  return PictureParser(picture_).Parse(alts);
}

// The output is written only on success, so a refused text leaves *shown as it was. An invalid
// picture accepts no text.
bool C_PictureValidator::Apply(const std::string& text, std::string* shown) const {
  Alternatives alts;
  if (!PictureParser(picture_).Parse(alts)) return false;
  std::string out(text.size(), '\0');
  PictureMatcher m(text, out);
  if (!m.Alternatives_(alts, 0, [&](std::size_t p) { return p == text.size(); })) return false;
  if (shown) *shown = out;
  return true;
}

bool C_PictureValidator::IsValid(const std::string& text) { return Apply(text, nullptr); }

void C_PictureValidator::Error(HWND) { MessageBox(nullptr, message_.c_str(), caption_.c_str(), MB_OK); }

// ---- Type-ahead combo box ----

C_FieldEdit::C_FieldEdit(plat::fw::Dialog* parent, int id, std::size_t text_limit)
    : plat::fw::ComboBox(parent, id, text_limit) {}

C_FieldEdit::~C_FieldEdit() {
  if (attached_) plat::win::detach(attached_);
}

// Needs an existing window, so it belongs after the dialog's SetupWindow; further calls do
// nothing.
void C_FieldEdit::Attach() {
  if (attached_) return;
  attached_ = plat::win::attach(GetHandle(), [this](HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
    return Handle(h, m, wp, lp, r);
  });
}

// Returning true ends the message here with result 0; false passes it on. Up and Down go through
// so that the combo box still moves its selection.
bool C_FieldEdit::Handle(HWND h, UINT m, WPARAM wp, LPARAM, LRESULT* result) {
  *result = 0;
  switch (m) {
    case WM_KEYDOWN:
      return wp != VK_UP && wp != VK_DOWN;
    case WM_KEYUP: {
      if (wp == VK_BACK) {
        prefix_.clear();
        return true;
      }
      return wp != VK_UP && wp != VK_DOWN;
    }
    case WM_CHAR: {
      // The typed character, not the key: a keypad 1 types '1', and a
      // function key types nothing.
      if (wp >= 32 && wp <= 255) {
        std::string candidate = prefix_ + static_cast<char>(wp);
        // The search begins after the selected item and wraps round. With nothing selected the
        // value is -1, which starts it at the top.
        const WPARAM start = static_cast<WPARAM>(SendMessage(h, CB_GETCURSEL, 0, 0));
        if (SendMessage(h, CB_FINDSTRING, start, reinterpret_cast<LPARAM>(candidate.c_str())) != CB_ERR) {
          // The prefix grows only when an item matches, so a mistyped character changes neither
          // prefix nor selection.
          prefix_ = candidate;
          DebugTrace("Key %s", prefix_.c_str());
          SendMessage(h, CB_SELECTSTRING, start, reinterpret_cast<LPARAM>(prefix_.c_str()));
        }
      }
      return true;
    }
    case WM_KILLFOCUS:
      prefix_.clear();
      return false;
  }
  return false;
}

// ---- Companion ----

C_CompanionControl::~C_CompanionControl() {
  if (attached_) plat::win::detach(attached_);
}

// A second call first releases the control hooked before.
void C_CompanionControl::Attach(HWND control) {
  if (attached_) plat::win::detach(attached_);
  attached_ = plat::win::attach(control, [this](HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
    if (m != WM_SETFOCUS && m != WM_KILLFOCUS) return false;
    *r = plat::win::call_next(attached_, h, m, wp, lp);
    // Runs after the control has handled the focus change itself; the companion may already be
    // destroyed, hence the IsWindow test.
    if (companion_ && IsWindow(companion_)) ShowWindow(companion_, m == WM_SETFOCUS ? SW_SHOW : SW_HIDE);
    return true;
  });
}
