// What a window shows on screen: when it is painted and where a list draws
// its text (for tests), how wide a control draws a text (for dialogs that
// line up their columns).
#include "internal.h"

#include <plat/text.h>

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QFontMetrics>
#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace plat::win {

namespace {

class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget* widget, std::function<void()> on_paint) : QObject(widget), on_paint_(std::move(on_paint)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == parent()) on_paint_();
    return false;
  }

 private:
  std::function<void()> on_paint_;
};

}  // namespace

bool watch_paints(HWND window, std::function<void()> on_paint) {
  detail::Window* w = detail::get_local(window);
  if (!w || !w->outer) return false;
  new PaintWatch(w->outer, std::move(on_paint));  // owned by the widget
  return true;
}

int list_text_x(HWND list, int index, std::size_t offset) {
  detail::Window* w = detail::get_local(list);
  if (!w || !w->ctl || index < 0 || static_cast<std::size_t>(index) >= w->ctl->items.size()) return -1;
  auto* view = dynamic_cast<QListWidget*>(w->outer);
  if (!view) return -1;
  const std::string& text = w->ctl->items[static_cast<std::size_t>(index)].text;
  if (offset > text.size()) return -1;
  const QFontMetrics fm(view->font());
  auto width = [&fm](const std::string& s) {
    return static_cast<int>(fm.horizontalAdvance(QString::fromStdString(plat::text::ansi_to_utf8(s))));
  };
  // The pieces between TABs, as the list draws them (empty ones draw nothing).
  const std::vector<detail::TabRun> runs = detail::tab_runs(text, detail::list_tab_stops(list), width);
  std::size_t start = 0, next_run = 0;
  while (start <= text.size() && next_run < runs.size()) {
    const std::size_t end = std::min(text.find('\t', start), text.size());
    if (end > start) {
      if (offset >= start && offset <= end) return runs[next_run].x + width(text.substr(start, offset - start));
      ++next_run;
    }
    start = end + 1;
  }
  return -1;
}

bool text_fits(HWND control, const std::string& text) {
  detail::Window* w = detail::get_local(control);
  if (!w || !w->outer) return false;
  QWidget* widget = w->outer;
  // On one line a line break shows as a blank.
  QString shown = QString::fromStdString(plat::text::ansi_to_utf8(text));
  shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QFontMetrics fm(widget->font());
  QRect area;
  if (auto* combo = dynamic_cast<QComboBox*>(widget)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    area = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // The edit field keeps a small margin on each side.
    area.adjust(2, 0, -2, 0);
  } else if (auto* edit = dynamic_cast<QLineEdit*>(widget)) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    area = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    area = area.marginsRemoved(edit->textMargins());
    area.adjust(2, 0, -2, 0);  // the edit's own horizontal margin
  } else {
    area = widget->contentsRect();
  }
  // One line fits when its letters do (not the font's whole line height).
  const int ink = fm.tightBoundingRect(shown).height();
  auto* label = dynamic_cast<QLabel*>(widget);
  if (label && label->wordWrap()) {
    const QRect needed = fm.boundingRect(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);
    if (needed.height() > fm.lineSpacing() + fm.height() / 2) return false;  // wrapped onto another line
    return needed.width() <= area.width() && ink <= area.height();
  }
  return fm.horizontalAdvance(shown) <= area.width() && ink <= area.height();
}

int text_width(HWND control, const std::string& text) {
  detail::Window* w = detail::get_local(control);
  if (!w || !w->outer) return -1;
  const QFontMetrics fm(w->outer->font());
  return static_cast<int>(fm.horizontalAdvance(QString::fromStdString(plat::text::ansi_to_utf8(text))));
}

}  // namespace plat::win
