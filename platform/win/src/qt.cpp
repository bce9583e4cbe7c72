// The host's drawing: each window of ours is shown by Qt widgets. Input from
// the widgets is posted to our queue as messages, so it runs through the loop
// (and its pre-translation hooks) like any other message.
#include "internal.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QWindow>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSocketNotifier>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace plat::win::detail {
namespace {

int g_in_qt = 0;  // depth of our Qt event handlers
std::vector<QWidget*> g_graveyard;

struct InQt {
  InQt() { ++g_in_qt; }
  ~InQt() { --g_in_qt; }
};

QString q(const std::string& ansi) { return QString::fromStdString(plat::text::ansi_to_utf8(ansi)); }

// "&File" -> "File" for labels that do not show mnemonics.
QString label_text(const std::string& ansi, bool prefix) {
  std::string out;
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    char c = ansi[i];
    if (c == '\t') {
      out += "    ";
      continue;
    }
    if (prefix && c == '&') {
      if (i + 1 < ansi.size() && ansi[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += c;
  }
  return q(out);
}

int vk_of(const QKeyEvent* e) {
  int k = e->key();
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) {
    if (e->modifiers() & Qt::KeypadModifier) return VK_NUMPAD0 + (k - Qt::Key_0);
    return '0' + (k - Qt::Key_0);
  }
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Plus:
      return (e->modifiers() & Qt::KeypadModifier) ? VK_ADD : 0xBB;
    case Qt::Key_Minus:
      return (e->modifiers() & Qt::KeypadModifier) ? VK_SUBTRACT : 0xBD;
    case Qt::Key_CapsLock:
      return VK_CAPITAL;
    case Qt::Key_NumLock:
      return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
      return VK_SCROLL;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
  }
  return 0;
}

void paint_window(HWND h, QWidget* widget);

// Draws a window of ours: background, then its WM_PAINT.
class Surface : public QWidget {
 public:
  Surface(HWND h, QWidget* parent) : QWidget(parent), h_(h) {}

 protected:
  void paintEvent(QPaintEvent*) override { paint_window(h_, this); }
  void mousePressEvent(QMouseEvent* e) override {
    QPointF p = e->position();
    PostMessage(h_, e->type() == QEvent::MouseButtonDblClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN,
                0, MAKELONG(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())));
    if (GetFocus() != h_ && IsWindowEnabled(h_)) PostMessage(h_, kMsgUserFocus, 0, 0);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPointF p = e->position();
    PostMessage(h_, WM_LBUTTONUP, 0, MAKELONG(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())));
  }

 private:
  HWND h_;
};

// A top-level window: an optional menu bar above the client surface.
class TopWidget : public QWidget {
 public:
  explicit TopWidget(HWND h) : h_(h) {}
  HWND h_;

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    PostMessage(h_, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  void resizeEvent(QResizeEvent*) override {
    Window* w = get_local(h_);
    if (!w) return;
    QRect g = geometry();
    w->rect = RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    qt_layout_frame(*w);
    RECT rc;
    GetClientRect(h_, &rc);
    PostMessage(h_, WM_SIZE, w->zoomed ? 2 : 0,
                MAKELONG(static_cast<WORD>(rc.right), static_cast<WORD>(rc.bottom)));
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::WindowStateChange) {
      if (Window* w = get_local(h_)) {
        w->iconic = isMinimized();
        w->zoomed = isMaximized();
      }
    } else if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
      if (GetActiveWindow() != h_) PostMessage(h_, kMsgUserFocus, 0, 0);
    }
    QWidget::changeEvent(e);
  }
};

// Owner-drawn button: its parent draws it on WM_DRAWITEM.
class OwnerButton : public QPushButton {
 public:
  explicit OwnerButton(HWND h, QWidget* parent) : QPushButton(parent), h_(h) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    InQt in;
    Window* w = get_local(h_);
    if (!w) return;
    QPainter p(this);
    HDC dc = make_dc(&p, h_);
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_BUTTON;
    di.CtlID = static_cast<UINT>(w->id);
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = (isDown() ? ODS_SELECTED : 0) | (w->enabled ? 0 : ODS_DISABLED) |
                   (GetFocus() == h_ ? ODS_FOCUS : 0);
    di.hwndItem = h_;
    di.hDC = dc;
    di.rcItem = RECT{0, 0, width(), height()};
    SendMessage(w->parent, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&di));
    free_dc(dc);
  }

 private:
  HWND h_;
};

// Posts the keys the dialog manager, accelerators and list hooks need.
class KeyFilter : public QObject {
 public:
  explicit KeyFilter(HWND h, QObject* parent) : QObject(parent), h_(h) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) {
      if (GetFocus() != h_ && IsWindow(h_)) PostMessage(h_, kMsgUserFocus, 0, 0);
      return false;
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    Window* w = get_local(h_);
    if (!w) return false;
    int vk = vk_of(k);
    if (!vk) return false;
    bool all = w->cls->kind == Kind::Generic || w->cls->kind == Kind::Dialog ||
               (w->cls->kind == Kind::ListBox && (w->style & LBS_WANTKEYBOARDINPUT));
    bool special = vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB || (vk >= VK_F1 && vk <= VK_F12) ||
                   (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (w->cls->kind == Kind::Edit && (w->style & ES_WANTRETURN) && vk == VK_RETURN) special = false;
    if (!all && !special) return false;
    // The press is posted as the key going down and up; the release is ours too.
    if (e->type() == QEvent::KeyPress)
      plat::win::post_key(h_, vk, k->modifiers() & Qt::ShiftModifier, k->modifiers() & Qt::ControlModifier,
                          k->modifiers() & Qt::AltModifier);
    return true;
  }

 private:
  HWND h_;
};

QWidget* parent_widget(Window& w) {
  if (!(w.style & WS_CHILD)) return nullptr;
  Window* p = get_local(w.parent);
  return p ? p->inner : nullptr;
}

QFont font_of(HWND h) {
  if (Window* own = get_local(h)) {
    std::string face;
    int pixels = 0;
    bool fixed = false;
    if (font_info(own->font, &face, &pixels, &fixed)) {
      QFont f(q(face));
      if (pixels > 0) f.setPixelSize(pixels);
      if (fixed) {
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
      }
      return f;
    }
  }
  for (Window* w = get_local(h); w; w = get_local(w->parent)) {
    if (!w->font_name.empty()) return QFont(q(w->font_name), w->font_points > 0 ? w->font_points : 8);
    if (!(w->style & WS_CHILD)) break;
  }
  return QApplication::font();
}

void make_button(Window& w, QWidget* parent) {
  HWND h = w.handle;
  DWORD type = w.style & 0x0F;
  QAbstractButton* b = nullptr;
  switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
      auto* c = new QCheckBox(parent);
      c->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
      b = c;
      break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
      auto* r = new QRadioButton(parent);
      r->setAutoExclusive(false);
      b = r;
      break;
    }
    case BS_GROUPBOX: {
      auto* gb = new QGroupBox(parent);
      gb->setAttribute(Qt::WA_TransparentForMouseEvents);
      w.outer = w.inner = gb;
      return;
    }
    case BS_OWNERDRAW:
      b = new OwnerButton(h, parent);
      break;
    default: {
      auto* p = new QPushButton(parent);
      p->setAutoDefault(false);
      p->setDefault(type == BS_DEFPUSHBUTTON);
      b = p;
      break;
    }
  }
  b->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(b, &QAbstractButton::clicked, [h] {
    InQt in;
    if (Window* w = get_local(h)) qt_sync_control(*w);  // the button shows our state, not Qt's
    PostMessage(h, kMsgUserClick, 0, 0);
  });
  w.outer = w.inner = b;
}

void make_edit(Window& w, QWidget* parent) {
  HWND h = w.handle;
  if (w.style & ES_MULTILINE) {
    auto* e = new QPlainTextEdit(parent);
    e->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    e->setTabChangesFocus(!(w.style & ES_WANTRETURN));
    QObject::connect(e, &QPlainTextEdit::textChanged, [h] {
      Window* w = get_local(h);
      if (!w || w->ctl->in_set_text) return;
      w->ctl->modified = true;
      PostMessage(h, kMsgUserNotify, EN_CHANGE, 0);
    });
    w.outer = w.inner = e;
    return;
  }
  auto* e = new QLineEdit(parent);
  e->setReadOnly(w.style & ES_READONLY);
  if (w.style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
  if (w.style & ES_CENTER) e->setAlignment(Qt::AlignHCenter);
  if (w.style & ES_RIGHT) e->setAlignment(Qt::AlignRight);
  QObject::connect(e, &QLineEdit::textEdited, [h, e](const QString& t) {
    Window* w = get_local(h);
    if (!w) return;
    // The text limit refuses typing beyond it (a text set by the program may be longer).
    int limit = w->ctl->limit;
    if (w->style & (ES_UPPERCASE | ES_LOWERCASE) || (limit > 0 && t.size() > limit)) {
      QString c = (w->style & ES_UPPERCASE) ? t.toUpper() : (w->style & ES_LOWERCASE) ? t.toLower() : t;
      if (limit > 0 && c.size() > limit) c.truncate(limit);
      if (c != t) {
        int pos = e->cursorPosition();
        QSignalBlocker block(e);
        e->setText(c);
        e->setCursorPosition(pos);
      }
    }
    w->ctl->modified = true;
    PostMessage(h, kMsgUserNotify, EN_CHANGE, 0);
  });
  w.outer = w.inner = e;
}

// The average character width of a font, as the host measures it.
int average_char_width(const QFont& font) {
  QFontMetrics fm(font);
  int w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return std::max(1, (w / 26 + 1) / 2);
}

// Draws a list box's items with their TABs in columns at the list's stops.
int list_row_height(const QFont& font) { return QFontMetrics(font).height() + 2; }

// A read-only multi-line text box with a vertical scroll bar: it shows whole lines.
bool shows_whole_lines(DWORD style) {
  return (style & ES_MULTILINE) && (style & ES_READONLY) && (style & WS_VSCROLL);
}

class TabbedItems : public QStyledItemDelegate {
 public:
  TabbedItems(HWND h, QObject* parent) : QStyledItemDelegate(parent), h_(h) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    Window* w = get_local(h_);
    std::size_t row = static_cast<std::size_t>(index.row());
    if (!w || !w->ctl || row >= w->ctl->items.size()) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget* view = opt.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, p, view);
    QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
    QFontMetrics fm(opt.font);
    auto width = [&fm](const std::string& s) { return static_cast<int>(fm.horizontalAdvance(q(s))); };
    p->save();
    p->setFont(opt.font);
    bool selected = opt.state & QStyle::State_Selected;
    p->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                selected ? QPalette::HighlightedText : QPalette::Text));
    int left = area.left();
    for (const TabRun& run : tab_runs(w->ctl->items[row].text, list_tab_stops(h_), width)) {
      QRect r(left + run.x, area.top(), std::max(0, area.right() - left - run.x + 1), area.height());
      if (r.width() > 0) p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, q(run.text));
    }
    p->restore();
  }
  // Every row is one line of the list's font, so that a list shows whole rows.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), list_row_height(option.font));
  }

 private:
  HWND h_;
};

void make_list(Window& w, QWidget* parent) {
  HWND h = w.handle;
  auto* l = new QListWidget(parent);
  l->setSelectionMode((w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) ? QAbstractItemView::MultiSelection
                                                                       : QAbstractItemView::SingleSelection);
  l->setItemDelegate(new TabbedItems(h, l));
  // Every row is one line of text: rows of one height keep the layout of a
  // long list cheap.
  l->setUniformItemSizes(true);
  // Scroll bars only where the style asks for them.
  l->setHorizontalScrollBarPolicy((w.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  l->setVerticalScrollBarPolicy((w.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  QObject::connect(l, &QListWidget::itemSelectionChanged, [h, l] {
    Window* w = get_local(h);
    if (!w || w->ctl->in_set_text) return;
    int cur = l->currentRow();
    for (int i = 0; i < static_cast<int>(w->ctl->items.size()) && i < l->count(); ++i)
      w->ctl->items[static_cast<std::size_t>(i)].selected = l->item(i)->isSelected();
    PostMessage(h, kMsgUserSelect, static_cast<WPARAM>(cur), 0);
  });
  QObject::connect(l, &QListWidget::itemDoubleClicked, [h, l](QListWidgetItem*) {
    PostMessage(h, kMsgUserSelect, static_cast<WPARAM>(l->currentRow()), 1);
  });
  w.outer = w.inner = l;
}

void make_combo(Window& w, QWidget* parent) {
  HWND h = w.handle;
  auto* c = new QComboBox(parent);
  DWORD type = w.style & 0x3;
  c->setEditable(type == CBS_DROPDOWN || type == CBS_SIMPLE);
  c->setInsertPolicy(QComboBox::NoInsert);
  QObject::connect(c, &QComboBox::activated, [h](int index) {
    PostMessage(h, kMsgUserSelect, static_cast<WPARAM>(index), 0);
  });
  if (c->isEditable()) {
    QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [h](const QString&) {
      PostMessage(h, kMsgUserNotify, CBN_EDITCHANGE, 0);
    });
  }
  w.outer = w.inner = c;
}

void make_scrollbar(Window& w, QWidget* parent) {
  HWND h = w.handle;
  auto* s = new QScrollBar((w.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
  QObject::connect(s, &QAbstractSlider::actionTriggered, [h, s](int action) {
    Window* w = get_local(h);
    if (!w) return;
    int code = -1;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: code = SB_LINELEFT; break;
      case QAbstractSlider::SliderSingleStepAdd: code = SB_LINERIGHT; break;
      case QAbstractSlider::SliderPageStepSub: code = SB_PAGELEFT; break;
      case QAbstractSlider::SliderPageStepAdd: code = SB_PAGERIGHT; break;
      case QAbstractSlider::SliderToMinimum: code = SB_LEFT; break;
      case QAbstractSlider::SliderToMaximum: code = SB_RIGHT; break;
      case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    }
    int track = s->sliderPosition();
    s->setSliderPosition(w->ctl->pos);  // the owner moves the thumb
    if (code < 0) return;
    UINT msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    PostMessage(w->parent, msg, MAKELONG(static_cast<WORD>(code), static_cast<WORD>(track)),
                reinterpret_cast<LPARAM>(h));
  });
  w.outer = w.inner = s;
}

void make_static(Window& w, QWidget* parent) {
  DWORD type = w.style & 0x1F;
  if (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) {
    auto* f = new QFrame(parent);
    if (type >= SS_BLACKFRAME) f->setFrameStyle(QFrame::Box | QFrame::Plain);
    else {
      f->setAutoFillBackground(true);
      QPalette pal = f->palette();
      pal.setColor(QPalette::Window, type == SS_BLACKRECT ? Qt::black : type == SS_GRAYRECT ? Qt::gray : Qt::white);
      f->setPalette(pal);
    }
    w.outer = w.inner = f;
    return;
  }
  auto* l = new QLabel(parent);
  l->setWordWrap(type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE);
  l->setAlignment((type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                  Qt::AlignTop);
  w.outer = w.inner = l;
}

void make_statusbar(Window& w, QWidget* parent) {
  auto* f = new QFrame(parent);
  auto* lay = new QHBoxLayout(f);
  lay->setContentsMargins(2, 2, 2, 2);
  lay->setSpacing(4);
  w.outer = w.inner = f;
}

void paint_window(HWND h, QWidget* widget) {
  InQt in;
  Window* w = get_local(h);
  if (!w) return;
  QPainter p(widget);
  HBRUSH bg = w->cls->background;
  bool none = false;
  COLORREF c = brush_color(bg, &none);
  if (w->dlg && w->dlg->background != 0xFFFFFFFF) {
    c = w->dlg->background;
    none = false;
  }
  if (bg || (w->dlg && !none)) {
    if (!none) p.fillRect(widget->rect(), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  }
  HDC dc = make_dc(&p, h);
  HDC old = set_paint_dc(h, dc);
  SendMessage(h, WM_PAINT, 0, 0);
  set_paint_dc(h, old);
  free_dc(dc);
}

}  // namespace

void qt_ensure_app() {
  if (QApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ensure_runtime_env();
  static int argc = 1;
  static char name[] = "vardo";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
}

bool qt_offscreen() {
  qt_ensure_app();
  return QGuiApplication::platformName() == QLatin1String("offscreen");
}

void qt_create(Window& w) {
  qt_ensure_app();
  QWidget* parent = parent_widget(w);
  HWND h = w.handle;
  if (!(w.style & WS_CHILD)) {
    auto* top = new TopWidget(h);
    if (w.dlg || (w.style & WS_POPUP)) top->setWindowFlag(Qt::Dialog);
    auto* surface = new Surface(h, top);
    w.outer = top;
    w.inner = surface;
    top->installEventFilter(new KeyFilter(h, top));
    surface->installEventFilter(new KeyFilter(h, surface));
    surface->setFocusPolicy(Qt::StrongFocus);
    QIcon icon;
    if (qt_icon(w.cls->icon, &icon)) top->setWindowIcon(icon);
  } else {
    switch (w.cls->kind) {
      case Kind::Button: make_button(w, parent); break;
      case Kind::Edit: make_edit(w, parent); break;
      case Kind::Static: make_static(w, parent); break;
      case Kind::ListBox: make_list(w, parent); break;
      case Kind::ComboBox: make_combo(w, parent); break;
      case Kind::ScrollBar: make_scrollbar(w, parent); break;
      case Kind::StatusBar: make_statusbar(w, parent); break;
      default: {
        auto* s = new Surface(h, parent);
        s->setFocusPolicy(Qt::StrongFocus);
        w.outer = w.inner = s;
        break;
      }
    }
    if (w.cls->kind != Kind::StatusBar) w.outer->installEventFilter(new KeyFilter(h, w.outer));
    w.outer->setFont(font_of(h));
  }
  qt_geometry(w);
  qt_text(w);
  qt_enabled(w);
  qt_sync_control(w);
  w.outer->setVisible(false);
}

void qt_destroy(Window& w) {
  if (!w.outer) return;
  QWidget* o = w.outer;
  o->hide();
  // Children's widgets go with their parent's; the widget may be in use up the stack.
  if (!(w.style & WS_CHILD) || !get_local(w.parent) || !get_local(w.parent)->outer) {
    o->setParent(nullptr);
  }
  g_graveyard.push_back(o);
  for (HWND c : w.children) {
    if (Window* cw = get_local(c)) cw->outer = cw->inner = nullptr;
  }
  w.outer = w.inner = nullptr;
  w.menubar = nullptr;
}

int qt_menu_height(Window& w) {
  if (!w.menubar || w.menubar->isHidden() || (w.style & WS_CHILD)) return 0;
  // A narrow window's menu bar takes more than one row.
  int width = std::max(1, static_cast<int>(w.rect.right - w.rect.left));
  int h = w.menubar->heightForWidth(width);
  return h > 0 ? h : w.menubar->sizeHint().height();
}

void qt_layout_frame(Window& w) {
  if (!w.outer || (w.style & WS_CHILD)) return;
  QSize size = w.outer->size();
  int top = qt_menu_height(w);
  if (top > 0) w.menubar->setGeometry(0, 0, size.width(), top);
  w.inner->setGeometry(0, top, size.width(), std::max(0, size.height() - top));
  int bottom = size.height() - top;
  if (Window* sb = get_local(w.status_bar); sb && sb->outer && sb->visible) {
    int sh = sb->outer->sizeHint().height();
    sb->rect = RECT{0, bottom - sh, size.width(), bottom};
    sb->outer->setGeometry(0, bottom - sh, size.width(), sh);
    bottom -= sh;
  }
  if (Window* c = get_local(w.client); c && c->outer) {
    c->rect = RECT{0, 0, size.width(), bottom};
    c->outer->setGeometry(0, 0, size.width(), bottom);
  }
}

namespace {

// The height of a line as a text box's document lays it out: the font's
// ascent, descent and leading, rounded up as its text layout rounds them.
int edit_line_height(const QFont& font) {
  QTextLayout probe(QStringLiteral("Xg"), font);
  probe.beginLayout();
  QTextLine line = probe.createLine();
  line.setLeadingIncluded(true);
  probe.endLayout();
  return std::max(1, static_cast<int>(std::ceil(line.height())));
}

}  // namespace

bool fixed_size(const Window& w) {
  return !(w.style & WS_CHILD) && (w.dlg || (w.style & WS_POPUP)) && !(w.style & WS_THICKFRAME);
}

void qt_geometry(Window& w) {
  if (!w.outer) return;
  const RECT& r = w.rect;
  int cx = r.right - r.left, cy = r.bottom - r.top;
  if (w.cls->kind == Kind::ComboBox) cy = std::min(cy, w.outer->sizeHint().height());
  // A list box shows whole rows: its height is rounded down to them, as a
  // list box without LBS_NOINTEGRALHEIGHT is (never under one row).
  if (auto* l = dynamic_cast<QListWidget*>(w.outer); l && !(w.style & LBS_NOINTEGRALHEIGHT)) {
    const int frame = 2 * l->frameWidth();
    const int bar = (w.style & WS_HSCROLL) ? l->horizontalScrollBar()->sizeHint().height() : 0;
    const int row = list_row_height(l->font());
    cy = frame + bar + std::max(1, (cy - frame - bar) / row) * row;
  }
  // A read-only text box that scrolls shows whole lines: below the margin
  // its document keeps at the top, its height is rounded down to lines.
  if (auto* e = dynamic_cast<QPlainTextEdit*>(w.outer); e && shows_whole_lines(w.style)) {
    const int frame = 2 * e->frameWidth();
    const int bar = (w.style & WS_HSCROLL) ? e->horizontalScrollBar()->sizeHint().height() : 0;
    const int margin = static_cast<int>(std::ceil(e->document()->documentMargin()));
    const int line = edit_line_height(e->font());
    cy = frame + bar + margin + std::max(1, (cy - frame - bar - margin) / line) * line;
  }
  // A dialog or pop-up without a sizing border keeps its size: a window
  // manager then draws no sizing handle along its bottom edge.
  if (fixed_size(w)) w.outer->setFixedSize(std::max(cx, 0), std::max(cy, 0));
  w.outer->setGeometry(r.left, r.top, std::max(cx, 0), std::max(cy, 0));
  qt_layout_frame(w);
}

namespace {

// A top-level window with an owner (a dialog, a message box) is transient for
// the owner's window, so that a window manager keeps it above the owner and
// raises the two together. Without this the toolkit makes a dialog transient
// for a hidden window of its own, and a window manager may stack the owner
// over it. An owner that is not shown passes the role on to its own owner;
// a chain of owners none of which is shown (a library's hidden window) gives
// it to the program's main window, the first shown window that has no owner.
QWidget* main_window_widget(const Window& w) {
  for (HWND h : plat::win::top_level_windows()) {
    Window* m = get_local(h);
    if (m && m != &w && !m->owner && m->outer && m->visible && (m->style & WS_CAPTION) == WS_CAPTION) return m->outer;
  }
  return nullptr;
}

QWidget* shown_owner(const Window& w) {
  QWidget* owner = nullptr;
  for (Window* o = get_local(w.owner); o && !owner; o = get_local(o->owner))
    if (o->outer && o->visible) owner = o->outer;
  if (!owner && w.owner) owner = main_window_widget(w);
  return owner;
}

void set_transient_parent(Window& w) {
  QWidget* owner = shown_owner(w);
  w.outer->winId();  // the window handle exists from here on
  QWindow* self = w.outer->windowHandle();
  if (!self) return;
  if (owner) owner->winId();
  QWindow* parent = owner ? owner->windowHandle() : nullptr;
  if (self->transientParent() != parent) self->setTransientParent(parent);
}

}  // namespace

void qt_visible(Window& w) {
  if (!w.outer) return;
  if (!w.visible) {
    w.outer->hide();
    return;
  }
  if (w.style & WS_CHILD) {
    w.outer->show();
    return;
  }
  set_transient_parent(w);
  const bool was_shown = w.outer->isVisible();
  if (w.iconic) w.outer->showMinimized();
  else if (w.zoomed) w.outer->showMaximized();
  else w.outer->showNormal();
  if (!was_shown && !w.iconic) w.awaiting_expose = true;
  qt_layout_frame(w);
}

void qt_enabled(Window& w) {
  if (w.outer) w.outer->setEnabled(w.enabled);
}

void qt_font(Window& w) {
  if (!w.outer) return;
  w.outer->setFont(font_of(w.handle));
  // A list's rows and a scrolling text box's lines follow its font.
  if (w.cls->kind == Kind::ListBox || (w.cls->kind == Kind::Edit && shows_whole_lines(w.style))) qt_geometry(w);
  // An edit's TAB stops follow the font it is given.
  if (auto* pe = dynamic_cast<QPlainTextEdit*>(w.outer)) pe->setTabStopDistance(8 * average_char_width(pe->font()));
}

void qt_text(Window& w) {
  if (!w.outer) return;
  if (!(w.style & WS_CHILD)) {
    w.outer->setWindowTitle(q(w.text));
    return;
  }
  bool prefix = !(w.style & SS_NOPREFIX);
  switch (w.cls->kind) {
    case Kind::Button:
      if (auto* gb = dynamic_cast<QGroupBox*>(w.outer)) gb->setTitle(label_text(w.text, true));
      else if (auto* b = dynamic_cast<QAbstractButton*>(w.outer)) {
        QString t = q(w.text);
        b->setText(dynamic_cast<OwnerButton*>(b) ? QString() : t);
      }
      break;
    case Kind::Static:
      if (auto* l = dynamic_cast<QLabel*>(w.outer)) {
        if ((w.style & 0x1F) != SS_ICON) l->setText(label_text(w.text, prefix && w.cls->kind == Kind::Static));
        l->setTextFormat(Qt::PlainText);
      }
      break;
    case Kind::Edit: {
      w.ctl->in_set_text = true;
      if (auto* e = dynamic_cast<QPlainTextEdit*>(w.outer)) {
        e->setPlainText(q(edit_display_text(w.text)));
      } else if (auto* l = dynamic_cast<QLineEdit*>(w.outer)) {
        QSignalBlocker block(l);
        l->setText(q(w.text));
      }
      w.ctl->in_set_text = false;
      break;
    }
    case Kind::ComboBox:
      if (auto* c = dynamic_cast<QComboBox*>(w.outer); c && c->isEditable()) {
        QSignalBlocker block(c);
        c->setEditText(q(w.text));
      }
      break;
    default:
      break;
  }
}

namespace {

// A window just shown is on the display only once the display server has
// mapped it (with a window manager, after it framed the window): what is
// painted before is lost, and the text shows only at the loop's next pass.
// So the first paint asked for at once (UpdateWindow before long work) waits
// for that, letting through window-system events only (no input, no
// sockets), for at most a second.
void await_expose(Window& w) {
  if (!w.awaiting_expose) return;
  w.awaiting_expose = false;
  QWindow* handle = w.outer->windowHandle();
  if (!handle || !w.outer->isVisible()) return;
  // The wait is on the display server, not on the station's time, so it is
  // bounded by passes (a millisecond's pause each) and reads no clock.
  constexpr int kPasses = 1000;
  constexpr auto kWindowEventsOnly = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;
  for (int pass = 0; pass < kPasses && !handle->isExposed(); ++pass) {
    QCoreApplication::processEvents(kWindowEventsOnly);
    if (!handle->isExposed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

void qt_update(Window& w, bool now) {
  if (!w.outer) return;
  if (now) {
    if (!(w.style & WS_CHILD)) await_expose(w);
    w.outer->repaint();
    if (w.inner != w.outer) w.inner->repaint();
  } else {
    w.outer->update();
    if (w.inner != w.outer) w.inner->update();
  }
}

void qt_focus(Window& w) {
  if (w.inner) w.inner->setFocus(Qt::OtherFocusReason);
}

namespace {

// A window brought forward brings the windows it owns with it, above it.
void raise_with_owned(Window& w, int depth) {
  w.outer->raise();
  if (depth > 8) return;
  for (HWND h : plat::win::top_level_windows()) {
    Window* m = get_local(h);
    if (m && m != &w && m->outer && m->visible && m->outer->isVisible() && shown_owner(*m) == w.outer)
      raise_with_owned(*m, depth + 1);
  }
}

}  // namespace

void qt_activate(Window& w) {
  // A window disabled by a modal one is never brought forward over it.
  if (!w.enabled) return;
  if (w.outer && w.outer->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
    raise_with_owned(w, 0);
    w.outer->activateWindow();
  }
}

void qt_sync_control(Window& w) {
  if (!w.outer || !w.ctl) return;
  ControlState& c = *w.ctl;
  switch (w.cls->kind) {
    case Kind::Button:
      if (auto* cb = dynamic_cast<QCheckBox*>(w.outer)) {
        QSignalBlocker block(cb);
        cb->setCheckState(c.check == 1 ? Qt::Checked : c.check == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
      } else if (auto* rb = dynamic_cast<QRadioButton*>(w.outer)) {
        QSignalBlocker block(rb);
        rb->setChecked(c.check == 1);
      } else if (auto* pb = dynamic_cast<QPushButton*>(w.outer)) {
        pb->setDefault((w.style & 0x0F) == BS_DEFPUSHBUTTON);
        pb->update();
      }
      break;
    case Kind::ListBox:
      if (auto* l = dynamic_cast<QListWidget*>(w.outer)) {
        c.in_set_text = true;
        QSignalBlocker block(l);
        // The rows are kept where the count still matches, so the list keeps
        // its scroll position when only texts or the selection change.
        if (l->count() != static_cast<int>(c.items.size())) {
          l->clear();
          for (std::size_t i = 0; i < c.items.size(); ++i) l->addItem(new QListWidgetItem);
        }
        for (int i = 0; i < l->count(); ++i) {
          QListWidgetItem* item = l->item(i);
          const ListItem& it = c.items[static_cast<std::size_t>(i)];
          const QString text = q(it.text);
          if (item->text() != text) item->setText(text);
          if (item->isSelected() != it.selected) item->setSelected(it.selected);
        }
        l->viewport()->update();
        if (c.cur >= 0 && c.cur < l->count()) l->setCurrentRow(c.cur, QItemSelectionModel::Current);
        c.in_set_text = false;
      }
      break;
    case Kind::ComboBox:
      if (auto* cb = dynamic_cast<QComboBox*>(w.outer)) {
        QSignalBlocker block(cb);
        cb->clear();
        for (auto& it : c.items) cb->addItem(q(it.text));
        cb->setCurrentIndex(c.cur);
        if (cb->isEditable()) cb->setEditText(c.cur >= 0 ? q(c.items[static_cast<std::size_t>(c.cur)].text) : q(w.text));
      }
      break;
    case Kind::ScrollBar:
      if (auto* s = dynamic_cast<QScrollBar*>(w.outer)) {
        QSignalBlocker block(s);
        s->setRange(c.min, c.max);
        s->setValue(c.pos);
      }
      break;
    case Kind::Edit:
      if (auto* e = dynamic_cast<QLineEdit*>(w.outer)) {
        e->setReadOnly(w.style & ES_READONLY);
      } else if (auto* pe = dynamic_cast<QPlainTextEdit*>(w.outer)) {
        pe->setReadOnly(w.style & ES_READONLY);
        EditLook look = edit_look(w.style);
        pe->setLineWrapMode(look.wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // A scrolling read-only box keeps its sideways bar, so that its text
        // area stays the whole lines its height was rounded to.
        const bool keep_bar = look.hbar && (w.style & WS_HSCROLL) && shows_whole_lines(w.style);
        pe->setHorizontalScrollBarPolicy(keep_bar    ? Qt::ScrollBarAlwaysOn
                                         : look.hbar ? Qt::ScrollBarAsNeeded
                                                     : Qt::ScrollBarAlwaysOff);
        pe->setVerticalScrollBarPolicy(look.vbar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        pe->setFrameShape(look.border ? QFrame::StyledPanel : QFrame::NoFrame);
        // TAB stops every eight average characters.
        pe->setTabStopDistance(8 * average_char_width(pe->font()));
      }
      break;
    case Kind::Static:
      if (auto* l = dynamic_cast<QLabel*>(w.outer); l && (w.style & 0x1F) == SS_ICON) {
        QIcon icon;
        if (qt_icon(c.icon, &icon)) l->setPixmap(icon.pixmap(kIconSize, kIconSize));
        else l->clear();
      }
      break;
    case Kind::StatusBar:
      break;
    default:
      break;
  }
}

void qt_list_inserted(Window& w, int at) {
  ControlState& c = *w.ctl;
  if (auto* cb = w.outer ? dynamic_cast<QComboBox*>(w.outer) : nullptr) {
    if (cb->count() + 1 != static_cast<int>(c.items.size()) || at < 0 || at > cb->count()) {
      qt_sync_control(w);
      return;
    }
    // The new item in the drop-down list; the text shown stays as it is.
    QSignalBlocker block(cb);
    const QString shown = cb->currentText();
    cb->insertItem(at, q(c.items[static_cast<std::size_t>(at)].text));
    cb->setCurrentIndex(c.cur);
    if (cb->isEditable()) cb->setEditText(shown);
    return;
  }
  auto* l = w.outer ? dynamic_cast<QListWidget*>(w.outer) : nullptr;
  if (!l) return;
  if (l->count() + 1 != static_cast<int>(c.items.size()) || at < 0 || at > l->count()) {
    qt_sync_control(w);
    return;
  }
  // One row more, not the whole list again: a list that grows by a line at a
  // time (the debug window's) costs the same per line however long it is.
  c.in_set_text = true;
  QSignalBlocker block(l);
  const ListItem& it = c.items[static_cast<std::size_t>(at)];
  auto* item = new QListWidgetItem(q(it.text));
  l->insertItem(at, item);
  item->setSelected(it.selected);
  if (c.cur >= 0 && c.cur < l->count() && l->currentRow() != c.cur)
    l->setCurrentRow(c.cur, QItemSelectionModel::Current);
  c.in_set_text = false;
}

void qt_list_top(Window& w) {
  auto* l = w.outer ? dynamic_cast<QListWidget*>(w.outer) : nullptr;
  if (!l || w.ctl->top_pending) return;
  // Scrolling lays the rows out first. Done once at the next pass of the loop
  // rather than for every line, a list that gets many lines between two
  // passes lays them out once.
  w.ctl->top_pending = true;
  const HWND h = w.handle;
  QMetaObject::invokeMethod(
      l,
      [h, l] {
        Window* w = get_local(h);
        if (!w || w->outer != l) return;
        w->ctl->top_pending = false;
        const int top = w->ctl->top;
        // Near the end the list scrolls only as far as it goes: the last row
        // ends at the bottom, as the host's list boxes do.
        if (top >= 0 && top < l->count()) l->scrollToItem(l->item(top), QAbstractItemView::PositionAtTop);
      },
      Qt::QueuedConnection);
}

void qt_colors(Window& w) {
  if (!w.outer || !w.dlg) return;
  if (w.dlg->background == 0xFFFFFFFF) return;
  COLORREF c = w.dlg->background;
  QPalette pal = w.outer->palette();
  QColor col(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  pal.setColor(QPalette::Window, col);
  pal.setColor(QPalette::Button, col);
  w.outer->setPalette(pal);
  w.outer->setAutoFillBackground(true);
}

void qt_pump() {
  if (!QApplication::instance()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (g_in_qt == 0 && !g_graveyard.empty()) {
    auto dead = std::move(g_graveyard);
    g_graveyard.clear();
    for (QWidget* wdg : dead)
      if (!wdg->parent()) delete wdg;
  }
}

void qt_wait(int timeout_ms, const std::vector<int>& fds) {
  qt_ensure_app();
  QTimer t;
  if (timeout_ms >= 0) {
    t.setSingleShot(true);
    t.start(timeout_ms);
  }
  // A readable descriptor only has to end the wait: the clock's interrupt
  // point that follows reads it.
  std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
  for (int fd : fds) {
    auto n = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(n.get(), &QSocketNotifier::activated, n.get(), [raw = n.get()] { raw->setEnabled(false); });
    notifiers.push_back(std::move(n));
  }
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool qt_save_png(Window& w, const std::string& path) {
  if (!w.outer) return false;
  qt_layout_frame(w);
  QPixmap pm = w.outer->grab();
  return pm.save(QString::fromStdString(path), "PNG");
}

bool qt_shows_whole_text(Window& w) {
  qt_layout_frame(w);
  if (auto* cb = w.outer ? dynamic_cast<QComboBox*>(w.outer) : nullptr) {
    // The field left of the arrow, as the style lays it out, with the
    // margins a line edit keeps on each side of its text.
    QStyleOptionComboBox option;
    option.initFrom(cb);
    option.editable = cb->isEditable();
    option.frame = cb->hasFrame();
    const QRect field = cb->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, cb);
    return cb->fontMetrics().horizontalAdvance(cb->currentText()) <= field.width() - 4;
  }
  auto* line = w.outer ? dynamic_cast<QLineEdit*>(w.outer) : nullptr;
  if (!line) return true;
  const QMargins m = line->textMargins();
  const int frame = line->hasFrame() ? 2 * line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, line) : 0;
  // The line edit keeps 2 pixels free on each side of its text.
  const int room = line->width() - frame - m.left() - m.right() - 4;
  return line->fontMetrics().horizontalAdvance(line->text()) <= room;
}

std::vector<std::string> qt_shown_items(Window& w) {
  std::vector<std::string> out;
  if (auto* cb = w.outer ? dynamic_cast<QComboBox*>(w.outer) : nullptr) {
    for (int i = 0; i < cb->count(); ++i) out.push_back(plat::text::utf8_to_ansi(cb->itemText(i).toStdString()));
  } else if (auto* l = w.outer ? dynamic_cast<QListWidget*>(w.outer) : nullptr) {
    for (int i = 0; i < l->count(); ++i) out.push_back(plat::text::utf8_to_ansi(l->item(i)->text().toStdString()));
  }
  return out;
}

bool qt_grab(Window& w, int* width, int* height, std::vector<COLORREF>* pixels) {
  if (!w.outer) return false;
  qt_layout_frame(w);
  const QImage img = w.outer->grab().toImage().convertToFormat(QImage::Format_RGB32);
  *width = img.width();
  *height = img.height();
  pixels->clear();
  pixels->reserve(static_cast<std::size_t>(img.width()) * img.height());
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      pixels->push_back(RGB(qRed(c), qGreen(c), qBlue(c)));
    }
  return true;
}

int qt_text_width(const std::string& font, int points, const std::string& text) {
  qt_ensure_app();
  QFontMetrics fm(font.empty() ? QApplication::font() : QFont(q(font), points > 0 ? points : 8));
  int best = 0;
  std::string line;
  auto flush = [&] {
    best = std::max(best, static_cast<int>(fm.horizontalAdvance(q(line))));
    line.clear();
  };
  for (char c : text) {
    if (c == '\n') flush();
    else if (c != '\r') line += c == '\t' ? std::string("    ") : std::string(1, c);
  }
  flush();
  return best;
}

void qt_base_units(const std::string& font, int points, int* bx, int* by) {
  qt_ensure_app();
  QFont f = font.empty() ? QApplication::font() : QFont(q(font), points > 0 ? points : 8);
  *bx = average_char_width(f);
  *by = std::max(1, QFontMetrics(f).height());
}

void qt_screen_size(int* cx, int* cy) {
  qt_ensure_app();
  QScreen* s = QApplication::primaryScreen();
  QRect r = s ? s->geometry() : QRect(0, 0, 800, 600);
  *cx = r.width();
  *cy = r.height();
}

void qt_beep() {
  qt_ensure_app();
  QApplication::beep();
}

void qt_set_cursor(int shape) {
  qt_ensure_app();
  Qt::CursorShape s = static_cast<Qt::CursorShape>(shape);
  if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(QCursor(s));
  else QApplication::setOverrideCursor(QCursor(s));
}

}  // namespace plat::win::detail

#if defined(__SANITIZE_ADDRESS__)
// The font library that Qt loads keeps caches for the life of the process.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
