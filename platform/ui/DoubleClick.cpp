/*
 * Watches the view's viewport, where its mouse events arrive, with an event filter that calls the
 * handler on each left double-click. The filter passes every event on, and as the viewport's child
 * it is deleted with it.
 */
#include "platform/ui/DoubleClick.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <utility>

namespace platform {
namespace {

class DoubleClickWatch final : public QObject {
 public:
  DoubleClickWatch(QObject* viewport, std::function<void()> handler)
      : QObject(viewport), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      handler_();
    }
    return false;
  }

 private:
  std::function<void()> handler_;
};

}  // namespace

void OnDoubleClick(QAbstractItemView& view, std::function<void()> handler) {
  QWidget* viewport = view.viewport();
  viewport->installEventFilter(new DoubleClickWatch(viewport, std::move(handler)));
}

}  // namespace platform
