/*
 * Waits by running short event loops until a condition holds or a deadline passes.
 */
#include "platform/process/EventWait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace platform {

bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QEventLoop loop;
    // The deadline is checked between passes only, so a wait can overrun by about 10 ms.
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

}  // namespace platform
