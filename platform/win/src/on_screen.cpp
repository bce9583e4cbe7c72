// What a window shows on screen, for tests: when it is painted, where a list
// draws its text.
#include "internal.h"

#include <plat/text.h>

#include <QEvent>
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

}  // namespace plat::win
