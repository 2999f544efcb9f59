/*
 * Filters a list's drag and drop events. It claims all three drag kinds, refuses them when not
 * accepting or when they carry no URLs, and queues a drop's URLs to onDrop in the context object's
 * thread.
 */
#include "platform/ui/FileDrops.h"

#include <QDropEvent>
#include <QMimeData>

namespace platform {

bool HandleFileDrop(QObject* context, QEvent* event, bool accepting,
                    std::function<void(const QList<QUrl>& urls)> onDrop) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      break;
    default:
      return false;
  }
  auto* drop = static_cast<QDropEvent*>(event);
  if (!accepting || !drop->mimeData()->hasUrls()) {
    drop->ignore();
    return true;
  }
  drop->acceptProposedAction();
  if (event->type() == QEvent::Drop) {
    // The URLs are copied into the queued call, because the drop event no longer exists when the
    // call runs.
    QMetaObject::invokeMethod(
        context, [onDrop = std::move(onDrop), urls = drop->mimeData()->urls()] { onDrop(urls); },
        Qt::QueuedConnection);
  }
  return true;
}

QStringList DroppedNames(const QList<QUrl>& urls) {
  QStringList names;
  for (const QUrl& url : urls) names << (url.isLocalFile() ? url.toLocalFile() : url.toString());
  return names;
}

}  // namespace platform
