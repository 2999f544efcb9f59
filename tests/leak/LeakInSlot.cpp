// Leaks one allocation in a slot that a timer calls inside a QApplication's
// event loop, the way a handler of a window would: Qt Core, Qt Gui, Qt
// Widgets and the event dispatcher all stand on the stack of the leak. Run
// by expect-leak.sh, which passes only when LeakSanitizer reports it.

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

// Keeps the allocation from being optimised away; cleared right after, so
// that nothing points at it when the program ends.
void* volatile sink = nullptr;

[[gnu::noinline]] void LeakInSlot() {
  sink = new char[4242];
  sink = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.show();
  QTimer::singleShot(0, &window, [] {
    LeakInSlot();
    QApplication::quit();
  });
  return QApplication::exec();
}
