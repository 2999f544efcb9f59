#pragma once

// The widgets that Tab visits in a window, in order.

#include <QAbstractSpinBox>
#include <QList>
#include <QWidget>

namespace testing_support {

// Every widget Tab can reach, from `first` round the window's focus chain
// (a spin box counts once, not with the edit field inside it). Of a group of
// radio buttons Tab visits only the checked one, so all of them must follow
// each other for Tab to reach any.
inline QList<QWidget*> TabChain(QWidget* first) {
  QList<QWidget*> chain;
  QWidget* w = first;
  do {
    if ((w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
      chain << w;
    w = w->nextInFocusChain();
  } while (w != first);
  return chain;
}

}  // namespace testing_support
