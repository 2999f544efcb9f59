/*
 * Holds stateless helpers shared by both programs for the UI font, fixed-size windows, Enter on a
 * focused button, centring and the icon theme.
 */
#include "platform/ui/WindowStyle.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace platform {

QFont JapaneseUiFont() {
  QFont font;
  // The families are tried in this order.
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP")});
  font.setPixelSize(12);
  return font;
}

void MakeFixedWindow(QWidget& window, QSize clientSize) {
  // No maximise hint, and setFixedSize also stops resizing.
  window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  window.setFont(JapaneseUiFont());
  window.setFixedSize(clientSize);
}

bool PressFocusedButton(QWidget& window, QKeyEvent& event) {
  if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return false;
  auto* button = qobject_cast<QPushButton*>(window.focusWidget());
  // The button must be enabled and belong to this very window, not to another top-level window.
  if (!button || !button->isEnabled() || button->window() != &window) return false;
  event.accept();
  button->click();
  return true;
}

void CenterWindow(QWidget& window, const QWidget* over) {
  QRect area;
  if (over && over->isVisible()) {
    area = over->frameGeometry();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  } else {
    return;
  }
  QRect frame = window.frameGeometry();
  // The frame geometry includes the title bar, so the whole framed window is centred.
  frame.moveCenter(area.center());
  window.move(frame.topLeft());
}

void UseIconTheme() {
  const QString current = QIcon::themeName();
  // Only an empty or "hicolor" theme is replaced; any other theme the desktop set is kept.
  if (current.isEmpty() || current == QStringLiteral("hicolor")) {
    QIcon::setThemeName(QStringLiteral("Adwaita"));
  }
}

}  // namespace platform
