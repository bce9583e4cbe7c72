// Tells a test when a window is painted, as the screen shows it.
#include "internal.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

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

}  // namespace plat::win
