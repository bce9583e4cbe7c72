// The resource script parser: statements as the host's resource compiler
// reads them, after the C preprocessor.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "vrc.h"

namespace vrc {

// A number of 0 or more marks a numbered id, and then names play no part: 7 and "7" are different
// resources. Two named ids are equal when they differ only in case.
bool ResId::same(const ResId& o) const {
  if (number >= 0 || o.number >= 0) return number == o.number;
  return name.size() == o.name.size() &&
         std::equal(name.begin(), name.end(), o.name.begin(), [](unsigned char a, unsigned char b) {
           return std::toupper(a) == std::toupper(b);
         });
}

// The form used in error messages: 12 for a number, "MAIN" with its quotes for a name.
std::string ResId::str() const { return number >= 0 ? std::to_string(number) : "\"" + name + "\""; }

namespace {

// Default styles of the dialog and its control statements.
constexpr std::uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000,
                        WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_VSCROLL = 0x00200000,
                        WS_SYSMENU = 0x00080000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
                        DS_SETFONT = 0x40;

// End appears once, as the last token, and stops every loop of the parser.
enum class Tok { End, Ident, Number, String, Punct };

// A number fills only value; the other kinds fill only text. The location is copied into each
// token, so errors found long after lexing still point at the source.
struct Token {
  Tok kind = Tok::End;
  std::string text;      // identifier, string bytes or punctuation
  std::int64_t value = 0;
  Loc loc;
};

// The cast matters: a Windows-1252 letter can be a negative char, and isalpha is undefined for
// negative values other than EOF.
bool is_ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool same_word(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::toupper(x) == std::toupper(y);
         });
}

// Splits preprocessed text into tokens, following the preprocessor's line
// markers so that every token knows the file and line it came from.
class Lexer {
 public:
  // The text is viewed, not copied, and inputs is the caller's list, so both must outlive the
  // lexer.
  Lexer(std::string_view text, const std::string& file, std::vector<std::string>& inputs)
      : s_(text), inputs_(inputs) {
    loc_.file = file;
    loc_.line = 1;
  }

  // Turns the whole text into tokens before any parsing starts. Blanks, comments and directives
  // leave no token but still move the position.
  std::vector<Token> run() {
    std::vector<Token> out;
    // A '#' opens a directive only when nothing but blanks stands before it on its line; elsewhere
    // it becomes punctuation.
    bool line_start = true;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '\n') {
        ++loc_.line;
        ++i_;
        line_start = true;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++i_;
        continue;
      }
      if (line_start && c == '#') {
        // This stops at the newline and leaves it unread, so the branch above counts that line.
        directive();
        continue;
      }
      line_start = false;
      if (c == '/' && i_ + 1 < s_.size() && (s_[i_ + 1] == '/' || s_[i_ + 1] == '*')) {
        comment();
        continue;
      }
      Token t;
      t.loc = loc_;
      if (c == '"') {
        t.kind = Tok::String;
        t.text = string_literal();
        // Adjacent texts are one text.
        if (!out.empty() && out.back().kind == Tok::String && out.back().loc.file == t.loc.file &&
            adjacent_) {
          // The later piece is appended to the earlier token, which keeps the location of the
          // first piece. Blanks, newlines and comments between the two do not prevent this; any
          // other token or a line marker does.
          out.back().text += t.text;
          adjacent_ = true;
          continue;
        }
        out.push_back(std::move(t));
        adjacent_ = true;
        continue;
      }
      // A token that is not a text breaks the run, so in "a", "b" the comma keeps two texts apart.
      adjacent_ = false;
      if (std::isdigit(static_cast<unsigned char>(c))) {
        t.kind = Tok::Number;
        t.value = number();
      } else if (is_ident_start(c)) {
        const std::size_t b = i_;
        while (i_ < s_.size() && is_ident_char(s_[i_])) ++i_;
        t.kind = Tok::Ident;
        t.text = std::string(s_.substr(b, i_ - b));
      } else if (c == '\'') {
        throw Error(loc_, "character constants are not supported; write the number");
      } else {
        t.kind = Tok::Punct;
        t.text = std::string(1, c);
        ++i_;
        // Only << and >> are made of two characters. The shift rules of the expression parser look
        // for them as single tokens.
        if ((c == '<' || c == '>') && i_ < s_.size() && s_[i_] == c) {
          t.text += c;
          ++i_;
        }
      }
      out.push_back(std::move(t));
    }
    // The closing End token carries the last position, so an error about a missing END still has a
    // place to point at. The parser relies on the list never being empty.
    Token end;
    end.loc = loc_;
    out.push_back(end);
    return out;
  }

 private:
  // A line marker ("# 12 "file" 1") sets the position; other directives
  // (#pragma) are skipped.
  void directive() {
    std::size_t e = s_.find('\n', i_);
    if (e == std::string_view::npos) e = s_.size();
    std::string_view line = s_.substr(i_ + 1, e - i_ - 1);
    i_ = e;
    std::size_t p = 0;
    while (p < line.size() && line[p] == ' ') ++p;
    if (line.substr(p, 5) == "line ") p += 5;
    if (p >= line.size() || !std::isdigit(static_cast<unsigned char>(line[p]))) return;
    int n = 0;
    while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p]))) n = n * 10 + (line[p++] - '0');
    const std::size_t q1 = line.find('"', p);
    if (q1 != std::string_view::npos) {
      const std::size_t q2 = line.find('"', q1 + 1);
      if (q2 != std::string_view::npos) {
        std::string f;
        for (std::size_t k = q1 + 1; k < q2; ++k) {
          // The preprocessor escapes backslashes and quotes in the file name; this takes the
          // escapes off again.
          if (line[k] == '\\' && k + 1 < q2) ++k;
          f += line[k];
        }
        loc_.file = f;
        // Names such as <built-in> are not files and stay out of the dependency list. A file is
        // entered once, although markers name it again after each include.
        if (!f.empty() && f[0] != '<' && std::find(inputs_.begin(), inputs_.end(), f) == inputs_.end())
          inputs_.push_back(f);
      }
    }
    // The marker names the line that follows it; the newline ending the
    // marker is counted by the caller.
    loc_.line = n - 1;
    // Texts on the two sides of a marker stay separate tokens.
    adjacent_ = false;
  }

  void comment() {
    if (s_[i_ + 1] == '/') {
      while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      return;
    }
    // The opening position is kept because the loop moves loc_ on; an unterminated comment is
    // reported where it began.
    const Loc start = loc_;
    i_ += 2;
    while (i_ + 1 < s_.size() && !(s_[i_] == '*' && s_[i_ + 1] == '/')) {
      // Lines inside the comment are counted here, since the main loop does not see their
      // newlines.
      if (s_[i_] == '\n') ++loc_.line;
      ++i_;
    }
    if (i_ + 1 >= s_.size()) throw Error(start, "unterminated comment");
    i_ += 2;
  }

  // Reads as C does: 0x1F is 31, 010 is 8 and 09 is an error. A minus sign is not part of the
  // number; unary() applies it.
  std::int64_t number() {
    const Loc at = loc_;
    std::int64_t v = 0;
    int base = 10;
    if (s_[i_] == '0' && i_ + 1 < s_.size() && (s_[i_ + 1] == 'x' || s_[i_ + 1] == 'X')) {
      base = 16;
      i_ += 2;
    } else if (s_[i_] == '0') {
      base = 8;
    }
    std::size_t digits = 0;
    while (i_ < s_.size()) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[i_])));
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (base == 16 && c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else
        break;
      // Only 8 and 9 after a leading 0 can get here, as letters outside hexadecimal end the
      // digits.
      if (d >= base) throw Error(at, "bad digit in number");
      v = v * base + d;
      // Testing after each digit stops the value just past 32 bits, so a long row of digits cannot
      // overflow v.
      if (v > 0xFFFFFFFFll) throw Error(at, "number out of range");
      ++i_;
      ++digits;
    }
    if (base == 16 && digits == 0) throw Error(at, "bad hexadecimal number");
    while (i_ < s_.size() && (s_[i_] == 'l' || s_[i_] == 'L' || s_[i_] == 'u' || s_[i_] == 'U')) ++i_;
    // L and U suffixes are dropped, but any other letter glued to the number is an error: 10h does
    // not become 10 followed by h.
    if (i_ < s_.size() && is_ident_char(s_[i_])) throw Error(at, "bad number");
    return v;
  }

  // A text in double quotes: "" is a quote, and the usual backslash escapes.
  std::string string_literal() {
    // Starts with i_ on the opening quote and returns with it just past the closing one. The start
    // is kept for the errors.
    const Loc start = loc_;
    std::string out;
    ++i_;
    for (;;) {
      // A text cannot run over a line end, so a forgotten quote is reported at its own line rather
      // than swallowing the rest of the script.
      if (i_ >= s_.size() || s_[i_] == '\n') throw Error(start, "unterminated text");
      const char c = s_[i_++];
      if (c == '"') {
        // A quote right after a quote stands for one quote in the text: "a""b" is a"b. For this
        // reason two texts are joined only when something separates them.
        if (i_ < s_.size() && s_[i_] == '"') {
          out += '"';
          ++i_;
          continue;
        }
        return out;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) throw Error(start, "unterminated text");
      const char e = s_[i_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\b'; break;  // right-aligns the rest of a menu item
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'x': case 'X': {
          int v = 0, n = 0;
          // At most two digits are taken, unlike in C: \x41B is the letter A followed by B.
          while (n < 2 && i_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[i_]))) {
            const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[i_++])));
            v = v * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
            ++n;
          }
          if (n == 0) throw Error(loc_, "bad \\x escape");
          out += static_cast<char>(v);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0', n = 1;
            // Up to three octal digits count: \101 is 65. Three digits can exceed a byte, so \777,
            // which is 511, is cut to 255 below.
            while (n < 3 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7') {
              v = v * 8 + (s_[i_++] - '0');
              ++n;
            }
            out += static_cast<char>(v & 0xFF);
          } else {
            out += '\\';  // kept as written, as the host's compiler does
            out += e;
          }
      }
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
  Loc loc_;
  bool adjacent_ = false;
  std::vector<std::string>& inputs_;
};

// Load and memory options of a resource statement; they mean nothing here.
bool is_memory_option(std::string_view w) {
  for (const char* o : {"PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED", "DISCARDABLE", "PURE",
                        "IMPURE", "SHARED", "NONSHARED"})
    if (same_word(w, o)) return true;
  return false;
}

// A recursive descent parser over the finished token list. The accept functions consume a token
// only when it matches, the expect functions throw otherwise, and there is no recovery: the first
// error ends the parse.
class Parser {
 public:
  // The directories and the result are held by reference and must outlive the parser. The result
  // may already hold resources from earlier scripts.
  Parser(std::vector<Token> toks, const std::vector<std::string>& include_dirs, Resources& out)
      : t_(std::move(toks)), include_dirs_(include_dirs), out_(out) {}

  void run() {
    while (peek().kind != Tok::End) statement();
  }

 private:
  // Looking past the end gives the End token. The list does not change during parsing, so a
  // returned reference stays valid after next(); many functions keep one to locate a later error.
  const Token& peek(std::size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
  const Token& next() {
    const Token& t = t_[p_];
    // The End token is not passed, so calling this at the end returns End again.
    if (p_ + 1 < t_.size()) ++p_;
    return t;
  }
  // Keywords are compared ignoring case. A quoted "MENU" is a String token and is not taken for
  // the keyword.
  bool is_word(const Token& t, const char* w) const { return t.kind == Tok::Ident && same_word(t.text, w); }
  bool is_punct(const Token& t, const char* p) const { return t.kind == Tok::Punct && t.text == p; }
  bool accept_word(const char* w) {
    if (!is_word(peek(), w)) return false;
    next();
    return true;
  }
  bool accept_punct(const char* p) {
    if (!is_punct(peek(), p)) return false;
    next();
    return true;
  }
  [[noreturn]] void fail(const Token& at, const std::string& msg) const { throw Error(at.loc, msg); }
  std::string describe(const Token& t) const {
    switch (t.kind) {
      case Tok::End: return "end of file";
      case Tok::String: return "text \"" + t.text + "\"";
      case Tok::Number: return "number " + std::to_string(t.value);
      default: return "'" + t.text + "'";
    }
  }
  void expect_punct(const char* p) {
    if (!accept_punct(p)) fail(peek(), std::string("expected '") + p + "', found " + describe(peek()));
  }
  void comma() { expect_punct(","); }
  void begin() {
    // Each block may open with BEGIN or a brace and close with END or a brace, and the two styles
    // are not required to match.
    if (accept_word("BEGIN") || accept_punct("{")) return;
    fail(peek(), "expected BEGIN, found " + describe(peek()));
  }
  bool at_end_of_block() const { return is_word(peek(), "END") || is_punct(peek(), "}"); }
  void end() {
    if (accept_word("END") || accept_punct("}")) return;
    fail(peek(), "expected END, found " + describe(peek()));
  }
  void skip_memory_options() {
    while (peek().kind == Tok::Ident && is_memory_option(peek().text)) next();
  }
  std::string text() {
    if (peek().kind != Tok::String) fail(peek(), "expected a text in double quotes, found " + describe(peek()));
    return next().text;
  }

  // Integer expressions: | & + - * / << >> ~ and parentheses.
  std::int64_t expr() { return or_expr(); }
  // One function for each level, the loosest first: |, &, shifts, + and -, * and /, then the signs
  // and ~. So 1 | 2 + 4 * 2 is 1 | 10, which is 11.
  std::int64_t or_expr() {
    std::int64_t v = and_expr();
    while (accept_punct("|")) v |= and_expr();
    return v;
  }
  std::int64_t and_expr() {
    std::int64_t v = shift_expr();
    while (accept_punct("&")) v &= shift_expr();
    return v;
  }
  std::int64_t shift_expr() {
    std::int64_t v = add_expr();
    for (;;) {
      if (accept_punct("<<"))
        v = static_cast<std::int64_t>(static_cast<std::uint64_t>(v) << (add_expr() & 31));
      else if (accept_punct(">>"))
        v = static_cast<std::int64_t>((static_cast<std::uint64_t>(v) & 0xFFFFFFFFu) >> (add_expr() & 31));
      else
        return v;
    }
  }
  std::int64_t add_expr() {
    std::int64_t v = mul_expr();
    for (;;) {
      if (accept_punct("+"))
        v += mul_expr();
      else if (accept_punct("-"))
        v -= mul_expr();
      else
        return v;
    }
  }
  std::int64_t mul_expr() {
    std::int64_t v = unary();
    for (;;) {
      if (accept_punct("*")) {
        v *= unary();
      } else if (is_punct(peek(), "/")) {
        // The slash is kept so that a division by zero is reported there.
        const Token& at = next();
        const std::int64_t d = unary();
        if (d == 0) fail(at, "division by zero");
        v /= d;
      } else {
        return v;
      }
      v &= 0xFFFFFFFFll;
    }
  }
  std::int64_t unary() {
    // A negated number stays negative, so the range checks that allow -1 accept it.
    if (accept_punct("-")) return -unary();
    if (accept_punct("+")) return unary();
    // The complement is held to 32 bits: ~0 is 4294967295, not -1, and so fits a style but not a
    // coordinate.
    if (accept_punct("~")) return ~unary() & 0xFFFFFFFFll;
    if (accept_punct("(")) {
      const std::int64_t v = expr();
      expect_punct(")");
      return v;
    }
    const Token& t = peek();
    if (t.kind == Tok::Number) return next().value;
    // The preprocessor has replaced every macro by now, so a name left in an expression has no
    // value.
    if (t.kind == Tok::Ident) fail(t, "unknown name '" + t.text + "' (not #defined)");
    fail(t, "expected a number, found " + describe(t));
  }
  // Dialog positions and sizes must fit a signed 16-bit number. The error points at the first
  // token of the expression.
  int coord() {
    const Token& at = peek();
    const std::int64_t v = expr();
    if (v < -32768 || v > 32767) fail(at, "value out of range");
    return static_cast<int>(v);
  }
  // x, y, width, height
  void rect(int& x, int& y, int& cx, int& cy) {
    x = coord();
    comma();
    y = coord();
    comma();
    cx = coord();
    comma();
    cy = coord();
  }
  // Accepts both signed and unsigned 16-bit spellings and folds them together: -1 and 65535 both
  // give 65535.
  unsigned word_value(const char* what) {
    const Token& at = peek();
    const std::int64_t v = expr();
    if (v < -32768 || v > 65535) fail(at, std::string(what) + " out of range");
    return static_cast<unsigned>(v & 0xFFFF);
  }
  // A style: terms joined by '|', each a value or NOT a value, applied in
  // order to the defaults.
  std::uint32_t style(std::uint32_t value) {
    // Terms are read by and_expr(), which stops at '|', so this loop sees each '|' and can find
    // NOT after it. From 0x50000000, the terms NOT 0x10000000 | 1 give 0x40000001.
    do {
      if (accept_word("NOT"))
        value &= ~static_cast<std::uint32_t>(and_expr());
      else
        value |= static_cast<std::uint32_t>(and_expr());
    } while (accept_punct("|"));
    return value;
  }
  ResId res_id() {
    ResId id;
    const Token& t = peek();
    if (t.kind == Tok::Ident) {
      // A bare word is a name here, not an error as in an expression: an id whose #define is
      // absent becomes a named resource.
      id.name = next().text;
    } else if (t.kind == Tok::String) {
      id.name = next().text;
      if (id.name.empty()) fail(t, "empty resource name");
    } else {
      // A number may be an expression, so (100 + 1) names resource 101.
      const std::int64_t v = expr();
      if (v < 0 || v > 65535) fail(t, "resource id out of range");
      id.number = static_cast<int>(v);
    }
    return id;
  }

  template <class V>
  void check_duplicate(const V& list, const ResId& id, const Loc& loc, const char* what) {
    for (const auto& r : list)
      if (r.id.same(id))
        throw Error(loc, std::string("duplicate ") + what + " " + id.str() + " (first at " + r.loc.str() + ")");
  }

  // A named resource begins: its id must be new; load options are skipped.
  template <class T>
  T start(const std::vector<T>& list, const ResId& id, const Loc& loc, const char* what) {
    // Checked before the body is read, so a duplicate is reported at its own start. Nothing joins
    // the list here; the caller adds the resource once its body has parsed.
    check_duplicate(list, id, loc, what);
    skip_memory_options();
    T r;
    r.id = id;
    r.loc = loc;
    return r;
  }

  void statement() {
    const Token& first = peek();
    // These two words come first because no id precedes them. A resource with one of these names
    // has to be written in quotes.
    if (accept_word("STRINGTABLE")) return stringtable();
    if (accept_word("LANGUAGE")) {
      // The language numbers are read and dropped; resources that follow carry no language.
      expr();
      comma();
      expr();
      return;
    }
    // A parenthesis or minus can open a numeric id, so they pass here, and res_id() then checks
    // the range.
    if (first.kind != Tok::Ident && first.kind != Tok::Number && first.kind != Tok::String &&
        !is_punct(first, "(") && !is_punct(first, "-"))
      fail(first, "expected a resource statement, found " + describe(first));
    const Loc loc = first.loc;
    const ResId id = res_id();
    const Token& type = peek();
    if (type.kind != Tok::Ident) fail(type, "expected a resource type after " + id.str() + ", found " + describe(type));
    next();
    if (same_word(type.text, "MENU")) return menu(id, loc);
    if (same_word(type.text, "ACCELERATORS")) return accelerators(id, loc);
    if (same_word(type.text, "DIALOG")) return dialog(id, loc);
    // Bitmaps and icons have separate lists, so an icon may share its id with a bitmap.
    if (same_word(type.text, "BITMAP")) return blob(id, loc, out_.bitmaps, "bitmap");
    if (same_word(type.text, "ICON")) return blob(id, loc, out_.icons, "icon");
    // The id of a version resource is read but not stored.
    if (same_word(type.text, "VERSIONINFO")) return versioninfo(loc);
    fail(type, "unknown resource type '" + type.text + "'");
  }

  void stringtable() {
    // All string tables feed one list, so an id must be unique across them and across scripts, not
    // just within its block.
    skip_memory_options();
    begin();
    while (!at_end_of_block()) {
      const Token& at = peek();
      StringEntry s;
      s.loc = at.loc;
      s.id = word_value("string id");
      // The comma between id and text may be left out.
      accept_punct(",");
      s.text = text();
      for (const auto& o : out_.strings)
        if (o.id == s.id)
          throw Error(s.loc, "duplicate string " + std::to_string(s.id) + " (first at " + o.loc.str() + ")");
      out_.strings.push_back(std::move(s));
    }
    end();
  }

  void menu(const ResId& id, const Loc& loc) {
    Menu m = start(out_.menus, id, loc, "menu");
    begin();
    // The items are read into a local menu, so an error inside them leaves no half-built menu in
    // the result.
    m.items = menu_items();
    end();
    out_.menus.push_back(std::move(m));
  }

  unsigned menu_options() {
    unsigned flags = 0;
    for (;;) {
      // Commas between options are optional, and doubled ones are skipped, so ", GRAYED CHECKED"
      // and ", , GRAYED, CHECKED" give the same flags. The first token that is neither a comma nor
      // an option ends the list and stays unread.
      accept_punct(",");
      if (accept_word("GRAYED")) flags |= flag::kMenuGrayed;
      else if (accept_word("INACTIVE")) flags |= flag::kMenuDisabled;
      else if (accept_word("CHECKED")) flags |= flag::kMenuChecked;
      else if (accept_word("HELP")) flags |= flag::kMenuHelp;
      else if (accept_word("MENUBARBREAK")) flags |= flag::kMenuBarBreak;
      else if (accept_word("MENUBREAK")) flags |= flag::kMenuBreak;
      else if (is_punct(peek(), ",")) continue;
      else return flags;
    }
  }

  // Reads items up to the END of a block, which the caller consumes. It serves the menu itself
  // and, by recursion, each popup.
  std::vector<MenuItem> menu_items() {
    std::vector<MenuItem> items;
    while (!at_end_of_block()) {
      MenuItem item;
      if (accept_word("MENUITEM")) {
        if (accept_word("SEPARATOR")) {
          // A separator has no text, id or options; only its flag is set.
          item.flags = flag::kMenuSeparator;
        } else {
          item.text = text();
          comma();
          item.id = word_value("command id");
          item.flags = menu_options();
        }
      } else if (accept_word("POPUP")) {
        item.text = text();
        // The popup flag is added by the parser. A popup has no command id in the script, so none
        // is read.
        item.flags = menu_options() | flag::kMenuPopup;
        begin();
        item.children = menu_items();
        end();
      } else {
        fail(peek(), "expected MENUITEM, POPUP or END, found " + describe(peek()));
      }
      items.push_back(std::move(item));
    }
    return items;
  }

  void accelerators(const ResId& id, const Loc& loc) {
    AccelTable table = start(out_.accels, id, loc, "accelerator table");
    begin();
    while (!at_end_of_block()) {
      Accel a;
      // Kept because the key can be judged only after the options that follow it, and errors
      // should still point at the key.
      const Token& ev = peek();
      std::string key_text;
      bool is_text = false;
      if (ev.kind == Tok::String) {
        // Whether a text key is a character or a virtual key depends on VIRTKEY, which comes
        // later, so the text is set aside until the options are known.
        key_text = next().text;
        is_text = true;
      } else {
        a.key = word_value("key");
      }
      comma();
      a.cmd = word_value("command id");
      // ASCII is the default and sets no flag; it is remembered only to refuse it together with
      // VIRTKEY.
      bool ascii = false;
      while (accept_punct(",")) {
        const Token& o = peek();
        if (accept_word("VIRTKEY")) a.flags |= flag::kAccelVirtKey;
        else if (accept_word("ASCII")) ascii = true;
        else if (accept_word("NOINVERT")) a.flags |= flag::kAccelNoInvert;
        else if (accept_word("SHIFT")) a.flags |= flag::kAccelShift;
        else if (accept_word("CONTROL")) a.flags |= flag::kAccelControl;
        else if (accept_word("ALT")) a.flags |= flag::kAccelAlt;
        else fail(o, "unknown accelerator option " + describe(o));
      }
      if (ascii && (a.flags & flag::kAccelVirtKey)) fail(ev, "an accelerator cannot be both ASCII and VIRTKEY");
      if (is_text) {
        const auto ch = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)); };
        // "^C" means Ctrl+C as a control character: 'C' is 67, less '@', which is 64, gives 3. The
        // range '@' to '_' yields 0 to 31, and a lower-case letter is raised first.
        if (key_text.size() == 2 && key_text[0] == '^') {
          const unsigned c = ch(static_cast<char>(std::toupper(static_cast<unsigned char>(key_text[1]))));
          if (c < '@' || c > '_') fail(ev, "bad control key \"" + key_text + "\"");
          a.key = c - '@';
        } else if (key_text.size() == 1) {
          // A virtual key for a letter is its capital, so "a" gives 65 with VIRTKEY and 97 without
          // it.
          a.key = (a.flags & flag::kAccelVirtKey) ? ch(static_cast<char>(std::toupper(static_cast<unsigned char>(key_text[0]))))
                                                  : ch(key_text[0]);
        } else {
          fail(ev, "bad accelerator key \"" + key_text + "\"");
        }
      }
      table.entries.push_back(a);
    }
    end();
    out_.accels.push_back(std::move(table));
  }

  // Text of a control: a text, or an icon's number or name.
  std::string control_text() {
    const Token& t = peek();
    if (t.kind == Tok::String) return next().text;
    if (t.kind == Tok::Ident) return next().text;
    // A numbered resource is kept as text with a leading '#', so 101 becomes "#101" and one field
    // holds numbers and names.
    return "#" + std::to_string(word_value("resource id"));
  }

  // Reads the end of a control statement: x, y, width, height, then an optional style and an
  // optional extended style. The extended style can be given only after a style.
  void control_tail(Control& c, std::uint32_t default_style, bool size_optional) {
    c.x = coord();
    comma();
    c.y = coord();
    // Set before the early returns, so a control that gives no style still has its defaults.
    c.style = WS_CHILD | WS_VISIBLE | default_style;
    // An ICON may end after its position; its size then keeps the initial values.
    if (size_optional && !is_punct(peek(), ",")) return;
    comma();
    c.cx = coord();
    comma();
    c.cy = coord();
    if (!accept_punct(",")) return;
    // Given terms change the defaults instead of replacing them, so a default goes only through
    // NOT.
    c.style = style(c.style);
    if (accept_punct(",")) c.ex_style = static_cast<std::uint32_t>(expr());
  }

  // One row of the table of short control statements. has_text tells whether a text and comma come
  // before the id; EDITTEXT, for one, starts directly with its id.
  struct ControlKind {
    const char* word;
    const char* class_name;
    std::uint32_t style;
    bool has_text;
  };

  void dialog(const ResId& id, const Loc& loc) {
    Dialog d = start(out_.dialogs, id, loc, "dialog");
    rect(d.x, d.y, d.cx, d.cy);
    bool has_style = false;
    // The options may come in any order, and a repeated one overrides the earlier. The first other
    // token ends them and must open the block.
    for (;;) {
      if (accept_word("STYLE")) {
        // STYLE starts from 0, so the dialog's default styles do not apply once it is given.
        d.style = style(0);
        has_style = true;
      } else if (accept_word("EXSTYLE")) {
        d.ex_style = static_cast<std::uint32_t>(expr());
      } else if (accept_word("CAPTION")) {
        d.caption = text();
      } else if (accept_word("FONT")) {
        d.font_size = word_value("font size");
        comma();
        d.font_name = text();
      } else if (accept_word("CLASS")) {
        // A numbered class is stored as '#' and the number, and MENU below does the same, which
        // keeps numbers apart from names.
        d.class_name = peek().kind == Tok::String ? text() : "#" + std::to_string(word_value("class"));
      } else if (accept_word("MENU")) {
        const ResId m = res_id();
        d.menu = m.number >= 0 ? "#" + std::to_string(m.number) : m.name;
      } else if (accept_word("LANGUAGE")) {
        expr();
        comma();
        expr();
      } else {
        break;
      }
    }
    // Decided after the loop because CAPTION may follow any other option. The defaults come to
    // 0x80C80000 with a caption and 0x80880000 without.
    if (!has_style) d.style = WS_POPUP | WS_BORDER | WS_SYSMENU | (d.caption.empty() ? 0 : WS_CAPTION);
    // Added even to an explicit STYLE: this bit tells the dialog loader that the template names a
    // font.
    if (d.font_name) d.style |= DS_SETFONT;
    begin();
    // The styles here are only what each statement adds; control_tail() joins them with WS_CHILD
    // and WS_VISIBLE.
    static const ControlKind kinds[] = {
        {"LTEXT", "STATIC", 0x0 | WS_GROUP, true},
        {"RTEXT", "STATIC", 0x2 | WS_GROUP, true},
        {"CTEXT", "STATIC", 0x1 | WS_GROUP, true},
        {"PUSHBUTTON", "BUTTON", 0x0 | WS_TABSTOP, true},
        {"DEFPUSHBUTTON", "BUTTON", 0x1 | WS_TABSTOP, true},
        {"CHECKBOX", "BUTTON", 0x2 | WS_TABSTOP, true},
        {"AUTOCHECKBOX", "BUTTON", 0x3 | WS_TABSTOP, true},
        {"RADIOBUTTON", "BUTTON", 0x4, true},
        {"AUTORADIOBUTTON", "BUTTON", 0x9, true},
        {"GROUPBOX", "BUTTON", 0x7, true},
        {"EDITTEXT", "EDIT", 0x0 | WS_BORDER | WS_TABSTOP, false},
        {"LISTBOX", "LISTBOX", 0x1 | WS_BORDER | WS_VSCROLL, false},
        {"COMBOBOX", "COMBOBOX", 0x1 | WS_TABSTOP, false},
        {"SCROLLBAR", "SCROLLBAR", 0x0, false},
    };
    while (!at_end_of_block()) {
      Control c;
      const Token& kw = peek();
      if (accept_word("CONTROL")) {
        // The general form has its own order: text, id, class, style and only then the rectangle.
        // The short forms put the rectangle before the style, so control_tail() cannot read this
        // one.
        c.text = control_text();
        comma();
        c.id = word_value("control id");
        comma();
        const Token& cls = peek();
        if (cls.kind == Tok::String) {
          c.class_name = next().text;
        } else if (cls.kind == Tok::Ident) {
          c.class_name = next().text;
          // An unquoted class such as button is raised to BUTTON, the spelling the table uses. A
          // quoted class is kept as written.
          std::transform(c.class_name.begin(), c.class_name.end(), c.class_name.begin(),
                         [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        } else {
          fail(cls, "expected a control class, found " + describe(cls));
        }
        comma();
        // The control is a visible child unless the script says NOT WS_VISIBLE.
        c.style = style(WS_CHILD | WS_VISIBLE);
        comma();
        rect(c.x, c.y, c.cx, c.cy);
        if (accept_punct(",")) c.ex_style = static_cast<std::uint32_t>(expr());
      } else if (accept_word("ICON")) {
        // ICON stands outside the table because its text may be a number or a bare name and its
        // size may be missing.
        c.class_name = "STATIC";
        c.text = control_text();
        comma();
        c.id = word_value("control id");
        comma();
        control_tail(c, 0x3, true);
      } else {
        const ControlKind* kind = nullptr;
        for (const auto& k : kinds)
          if (is_word(kw, k.word)) kind = &k;
        if (!kind) fail(kw, "unknown control statement " + describe(kw));
        // The keyword is consumed only after it was found, so an unknown one can be reported as it
        // stands.
        next();
        c.class_name = kind->class_name;
        if (kind->has_text) {
          c.text = text();
          comma();
        }
        c.id = word_value("control id");
        comma();
        control_tail(c, kind->style, false);
      }
      d.controls.push_back(std::move(c));
    }
    end();
    out_.dialogs.push_back(std::move(d));
  }

  std::string find_file(const std::string& name, const Loc& loc) {
    std::vector<std::string> dirs;
    const auto slash = loc.file.rfind('/');
    // The directory of the file holding the statement comes first: for res/main.rc that is res.
    // The location follows the line markers, so a statement in an included file searches beside
    // that file.
    dirs.push_back(slash == std::string::npos ? "." : loc.file.substr(0, slash));
    dirs.insert(dirs.end(), include_dirs_.begin(), include_dirs_.end());
    // An absolute path is tried alone; the empty directory makes the loop below use the name
    // unchanged.
    if (!name.empty() && name[0] == '/') dirs.assign(1, "");
    for (const auto& d : dirs) {
      const std::string path = d.empty() ? name : d + "/" + name;
      // Opening the file is the test that it exists and can be read. The first match wins, so the
      // order of the -I options matters.
      if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return path;
      }
    }
    throw Error(loc, "cannot find file \"" + name + "\"");
  }

  void blob(const ResId& id, const Loc& loc, std::vector<Blob>& list, const char* what) {
    // The list passed in is both searched for duplicates and extended at the end, so each kind of
    // resource checks only its own ids.
    Blob b = start(list, id, loc, what);
    const Token& at = peek();
    b.file = find_file(text(), at.loc);
    std::ifstream in(b.file, std::ios::binary);
    b.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) fail(at, "cannot read \"" + b.file + "\"");
    // An empty file is refused here; the writer would otherwise emit an array with no elements.
    if (b.data.empty()) fail(at, "\"" + b.file + "\" is empty");
    // The preprocessor does not read this file, so no line marker names it. Without this entry a
    // changed bitmap or icon would not trigger a rebuild through the depfile.
    out_.inputs.push_back(b.file);
    list.push_back(std::move(b));
  }

  void version_numbers(std::uint16_t* v) {
    for (int i = 0; i < 4; ++i) {
      // Fewer than four numbers are allowed: "1, 2" sets the first two and leaves the others
      // untouched.
      if (i > 0 && !accept_punct(",")) return;
      v[i] = static_cast<std::uint16_t>(word_value("version number"));
    }
  }

  void versioninfo(const Loc& loc) {
    // The result is shared by all scripts, so a version in a second script is refused as well.
    if (out_.version) throw Error(loc, "a second VERSIONINFO (first at " + out_.version->loc.str() + ")");
    Version v;
    v.loc = loc;
    // The fixed fields may come in any order. The flags, system and type fields are read to get
    // past them, and their values are dropped.
    for (;;) {
      if (accept_word("FILEVERSION")) version_numbers(v.file_version);
      else if (accept_word("PRODUCTVERSION")) version_numbers(v.product_version);
      else if (accept_word("FILEFLAGSMASK") || accept_word("FILEFLAGS") || accept_word("FILEOS") ||
               accept_word("FILETYPE") || accept_word("FILESUBTYPE"))
        expr();
      else break;
    }
    begin();
    while (!at_end_of_block()) {
      const Token& kw = peek();
      if (!accept_word("BLOCK")) fail(kw, "expected BLOCK or END, found " + describe(kw));
      const Token& name_tok = peek();
      const std::string name = text();
      if (same_word(name, "StringFileInfo")) {
        string_file_info(v);
      } else if (same_word(name, "VarFileInfo")) {
        begin();
        while (!at_end_of_block()) {
          if (!accept_word("VALUE")) fail(peek(), "expected VALUE or END, found " + describe(peek()));
          const Token& key = peek();
          if (!same_word(text(), "Translation")) fail(key, "VarFileInfo holds only \"Translation\"");
          // One Translation may list several pairs, each opened by a comma.
          while (accept_punct(",")) {
            const unsigned lang = word_value("language");
            comma();
            const unsigned cp = word_value("code page");
            // The language goes in the low half and the code page in the high half: 0x409 and 1252
            // give 0x04E40409. A string block's name has them the other way round, as 040904E4.
            v.translations.push_back(lang | (static_cast<std::uint32_t>(cp) << 16));
          }
        }
        end();
      } else {
        fail(name_tok, "unknown version block \"" + name + "\"");
      }
    }
    end();
    out_.version = std::move(v);
  }

  void string_file_info(Version& v) {
    begin();
    while (!at_end_of_block()) {
      if (!accept_word("BLOCK")) fail(peek(), "expected BLOCK or END, found " + describe(peek()));
      const Token& name_tok = peek();
      const std::string name = text();
      // After this check stoul cannot fail, and eight digits fit 32 bits.
      if (name.size() != 8 || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isxdigit(c); }))
        fail(name_tok, "a string block is named by 8 hexadecimal digits (language and code page)");
      VersionBlock b;
      b.translation = static_cast<std::uint32_t>(std::stoul(name, nullptr, 16));
      // The numbers are compared, not the names, so 040904e4 and 040904E4 count as the same block.
      for (const auto& o : v.blocks)
        if (o.translation == b.translation) fail(name_tok, "duplicate string block \"" + name + "\"");
      begin();
      while (!at_end_of_block()) {
        if (!accept_word("VALUE")) fail(peek(), "expected VALUE or END, found " + describe(peek()));
        const Token& key_tok = peek();
        std::string key = text();
        comma();
        std::string value = text();
        // A value is a C text: an explicit "\0" at its end ends it.
        if (const auto nul = value.find('\0'); nul != std::string::npos) value.resize(nul);
        // Keys are unique within their block, ignoring case; another language's block may repeat
        // them.
        for (const auto& kv : b.values)
          if (same_word(kv.first, key)) fail(key_tok, "duplicate VALUE \"" + key + "\"");
        b.values.emplace_back(std::move(key), std::move(value));
      }
      end();
      // The block joins the version only when complete, and the version in turn joins the result
      // only after its own END.
      v.blocks.push_back(std::move(b));
    }
    end();
  }

  // Filled once and then left alone, since references from peek() and next() point into it.
  std::vector<Token> t_;
  std::size_t p_ = 0;
  const std::vector<std::string>& include_dirs_;
  Resources& out_;
};

}  // namespace

// Adds one preprocessed script to out. An error is thrown as Error, and whatever was completed
// before it stays in out, so the caller should not use the result after a failure.
void parse(std::string_view text, const std::string& file, const std::vector<std::string>& include_dirs,
           Resources& out) {
  Lexer lexer(text, file, out.inputs);
  // The lexer finishes before the first statement is read, so a bad character late in the script
  // is reported ahead of an earlier grammar error.
  Parser parser(lexer.run(), include_dirs, out);
  parser.run();
}

}  // namespace vrc
