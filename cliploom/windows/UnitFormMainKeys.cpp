// The main window's keyboard: Space, I and O for the preview and the marks,
// Return in the two lists.

#include <QKeyEvent>
#include <QListWidget>
#include <QShortcut>
#include <QTableWidget>

#include "cliploom/windows/UnitFormMain.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/PictureButton.h"

namespace cliploom {
namespace {

bool IsReturn(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

void TFormMain::ConnectKeys() {
  const auto shortcut = [this](Qt::Key key, platform::PictureButton* button) {
    auto* keys = new QShortcut(QKeySequence(key), this);
    keys->setContext(Qt::WindowShortcut);
    // As a click, so that the button's own handler runs, guarded, with its
    // messages.
    connect(keys, &QShortcut::activated, button, &QAbstractButton::click);
    button->setToolTip(button->toolTip() +
                       QStringLiteral("（%1キー）").arg(QKeySequence(key).toString()));
  };
  shortcut(Qt::Key_I, pngBtnMarkStartPos);
  shortcut(Qt::Key_O, pngBtnMarkEndPos);
  for (platform::PictureButton* button : {pngBtnPreviewPlay, pngBtnPreviewStop})
    button->setToolTip(button->toolTip() + QStringLiteral("（スペースキー）"));
  LVSorceMov->installEventFilter(this);
  LVTargetMov->installEventFilter(this);
}

// Space reaches the window only when the control with the focus did not take
// it: lists and buttons do.
void TFormMain::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  const bool playing = MediaPlayerPreview && MediaPlayerPreview->Mode() == mpPlaying;
  (playing ? pngBtnPreviewStop : pngBtnPreviewPlay)->click();
}

bool TFormMain::ListKeyFilter(QObject* watched, QEvent* event) {
  if (!IsReturn(event)) return false;
  if (watched == LVSorceMov && LVSorceMov->currentRow() >= 0) {
    platform::RunGuarded(prompts_, [this] { LVSorceMovDblClick(); });
    return true;
  }
  if (watched == LVTargetMov && LVTargetMov->currentRow() >= 0) {
    platform::RunGuarded(prompts_, [this] { pngBtnPlayTargetMovClick(); });
    return true;
  }
  return false;
}

}  // namespace cliploom
