#pragma once

#include <QFont>
#include <QSize>

class QKeyEvent;
class QWidget;

namespace platform {

// "ＭＳ Ｐゴシック" at 12 pixels, falling back to a Japanese sans.
QFont JapaneseUiFont();

// Gives a top-level window a fixed client size, the title bar with system
// menu, minimise and close boxes but no maximise box, and the UI font.
void MakeFixedWindow(QWidget& window, QSize clientSize);

// Moves a top-level window to the centre of its screen (or of `over`).
void CenterWindow(QWidget& window, const QWidget* over = nullptr);

// Enter or Return in `window` presses the push button that has the focus
// (a dialog without a default button does nothing else with it); true when
// it did.
bool PressFocusedButton(QWidget& window, QKeyEvent& event);

// Picks an icon theme with full-colour pictures when the desktop set none.
void UseIconTheme();

}  // namespace platform
