#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>

class QEvent;
class QObject;

namespace platform {

// Handles the drag and drop events of a list that takes dropped files.
// Returns true when `event` is one of them; it has then been dealt with.
// Drags that carry URLs are accepted while `accepting` holds, others are
// refused. A drop hands its URLs to `onDrop` from the event loop, once the
// drop has finished, so that a message box never holds up the program the
// files were dragged from; `context` ends the pending call when it goes.
bool HandleFileDrop(QObject* context, QEvent* event, bool accepting,
                    std::function<void(const QList<QUrl>& urls)> onDrop);

// The dropped URLs as names: local files as paths, anything else as its URL
// text (which then fails the name tests of the list it was dropped on).
QStringList DroppedNames(const QList<QUrl>& urls);

}  // namespace platform
