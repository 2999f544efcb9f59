// discloom_bench_run SAVE_DIR SOURCE...: one whole DiscLoom conversion run,
// headless, for bench/discloom_run.sh and bench/titles.sh, which time this
// process from its start to its end. It makes the main window as the program
// does, queues the files (and the titles of each disc: an image, a folder, a
// VIDEO_TS.IFO), presses the convert button and answers every box with OK;
// then it prints
//   run_ms <the run alone> peak_kib <this process's peak resident memory>
//   states <the state of each queued file>
// and exits 0 only when every file was converted.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <cstdio>

#include "discloom/core/DiscSource.h"
#include "discloom/core/ZoConvertInfo.h"
#include "discloom/windows/UnitMain.h"
#include "platform/prompts/Prompts.h"

namespace {

class OkPrompts final : public platform::Prompts {
 public:
  void ShowMessage(const QString&, const QString&, platform::PromptIcon) override {}
  bool AskYesNo(const QString&, const QString&, platform::PromptIcon) override { return true; }
  std::optional<QString> OpenFile(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> SaveFile(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> ChooseFolder(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
};

// The process's peak resident memory in KiB, from /proc; -1 when unknown.
long PeakResidentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SAVE_DIR SOURCE...\n", argv[0]);
    return 2;
  }
  OkPrompts prompts;
  discloom::TFormMain window(prompts);
  window.EditSaveDir->setText(QString::fromLocal8Bit(argv[1]));
  for (int i = 2; i < argc; ++i) {
    const QString source = QString::fromLocal8Bit(argv[i]);
    if (discloom::IsDiscPath(source)) {
      window.AddDiscTitles(source);
    } else {
      window.AddConvertFile(source);
    }
  }
  window.RefreshFileList();

  QElapsedTimer timer;
  timer.start();
  window.BtnConvertClick();
  const qint64 elapsed = timer.elapsed();

  // The run takes converted files off the queue only at the next press, so
  // every queued file is still there with its outcome; a disc gives one item
  // or more.
  bool allConverted = window.ConvertList.Count() >= argc - 2;
  std::printf("run_ms %lld peak_kib %ld\nstates", static_cast<long long>(elapsed),
              PeakResidentKiB());
  for (int i = 0; i < window.ConvertList.Count(); ++i) {
    const discloom::TConvertState state = window.ConvertList.GetConvertInfo(i).State;
    allConverted = allConverted && state == discloom::TConvertState::csConverted;
    std::printf(" %s", discloom::StateText(state).toUtf8().constData());
  }
  std::printf("\n");
  return allConverted ? 0 : 1;
}
