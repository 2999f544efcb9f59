// Drives the editor's preview outside the tests, for bench/preview.sh and for
// looking at the window:
//   bench_preview pairs CLIP MS:FRAME...
//       For each target, in rounds whose order rotates: opens CLIP and seeks
//       exactly to MS milliseconds through the editor's player
//       (TZoMediaPlayer on platform::MpvDevice), on bare libmpv with the same
//       options plus the demuxer offset that exact seeks in MPEG program
//       streams need ("bare"), and on bare libmpv with the same options alone
//       ("bare_plain"), timing the open and the seek of each; then reads the
//       frame barcode of the picture each shows (FRAME is the one expected).
//       Prints one line a side and round, then this process's peak memory.
//   bench_preview first CLIP MS FRAME
//       The first picture: opens CLIP in the player, seeks to MS, waits until
//       the display shows FRAME (2 s at most) and prints the frame shown, the
//       moment it was shown and the peak memory. The script times the process.
//   bench_preview memory CLIP            peak memory with CLIP loaded and playing
//   bench_preview screenshot CLIP PNG    the main window playing CLIP, as a picture
#include <mpv/client.h>
#include <mpv/render.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>

#include "cliploom/core/ZoMediaPlayer.h"
#include "cliploom/windows/UnitFormMain.h"
#include "platform/media/MpvDevice.h"
#include "platform/media/MpvRenderThread.h"
#include "platform/ui/QtPrompts.h"
#include "platform/ui/VideoView.h"
#include "platform/ui/WindowStyle.h"

namespace {

// The frame barcode as bench/lib.sh draws it: the index in binary, least
// significant bit on the left, in cells across the bottom rows.
constexpr int kBarcodeBits = 15;
constexpr int kBarcodeRows = 16;
// How long a picture may take to show the expected frame before the frame
// it shows counts as the one the seek landed on.
constexpr int kFirstPictureWaitMs = 2000;
constexpr int kRoundPictureWaitMs = 1000;

// The index the barcode of `picture` shows; -1 for no picture.
int ReadBarcode(const QImage& picture) {
  if (picture.width() < kBarcodeBits || picture.height() < kBarcodeRows) return -1;
  const int y = picture.height() - kBarcodeRows / 2;
  int index = 0;
  for (int bit = 0; bit < kBarcodeBits; ++bit) {
    const int x = (2 * bit + 1) * picture.width() / (2 * kBarcodeBits);
    if (qGray(picture.pixel(x, y)) > 128) index |= 1 << bit;
  }
  return index;
}

// Lets the event loop run until `shown` gives `expected` or the wait is over;
// returns the last index read.
int WaitForFrame(const std::function<int()>& shown, int expected, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  int index = shown();
  while (index != expected && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
    index = shown();
  }
  return index;
}

long PeakKilobytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return -1;
}

double Milliseconds(const QElapsedTimer& clock) { return clock.nsecsElapsed() / 1e6; }

std::unique_ptr<platform::MpvDevice> SilentDevice() {
  return std::make_unique<platform::MpvDevice>(platform::MpvDevice::Options{.audio = false});
}

// libmpv driven as a program would drive it by hand: the options MpvDevice
// sets (sound off, as for the player here), loadfile and an absolute exact
// seek, each waited for through its events. The picture is rendered by the
// render thread MpvDevice uses (libmpv's video output needs one), so that
// the two differ only in how they drive libmpv. A demuxer offset above 0
// makes every exact seek start reading that many seconds before the target,
// as MpvDevice does for program streams.
class BareMpv {
 public:
  explicit BareMpv(double demuxerOffset) {
    mpv_ = mpv_create();
    for (const auto& [name, value] : platform::MpvDevice::Settings({.audio = false})) {
      mpv_set_option_string(mpv_, name, value);
    }
    if (demuxerOffset > 0) {
      mpv_set_option(mpv_, "hr-seek-demuxer-offset", MPV_FORMAT_DOUBLE, &demuxerOffset);
    }
    mpv_initialize(mpv_);
    char api[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_create(&render_, mpv_, params);
    renderer_ = std::make_unique<platform::MpvRenderThread>(render_, [] {});
  }

  ~BareMpv() {
    renderer_.reset();
    mpv_render_context_free(render_);
    mpv_terminate_destroy(mpv_);
  }

  // Loads the file and waits until it is loaded.
  bool Open(const QString& path) {
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    const char* args[] = {"loadfile", file.constData(), "replace", nullptr};
    if (mpv_command(mpv_, args) < 0) return false;
    bool failed = false;
    WaitFor([&](mpv_event_id id) {
      failed = id == MPV_EVENT_END_FILE;
      return id == MPV_EVENT_FILE_LOADED || failed;
    });
    if (failed) return false;
    int64_t width = 0;
    int64_t height = 0;
    mpv_get_property(mpv_, "width", MPV_FORMAT_INT64, &width);
    mpv_get_property(mpv_, "height", MPV_FORMAT_INT64, &height);
    renderer_->SetTargetSize(QSize(static_cast<int>(width), static_cast<int>(height)));
    return true;
  }

  // Seeks exactly and waits until playback has restarted there.
  bool Seek(int ms) {
    const QByteArray target = QByteArray::number(ms / 1000.0, 'f', 3);
    const char* args[] = {"seek", target.constData(), "absolute+exact", nullptr};
    if (mpv_command(mpv_, args) < 0) return false;
    bool started = false;
    return WaitFor([&](mpv_event_id id) {
      if (id == MPV_EVENT_SEEK) started = true;
      return started && id == MPV_EVENT_PLAYBACK_RESTART;
    });
  }

  // Unloads the file and forgets its picture.
  void Stop() {
    const char* args[] = {"stop", nullptr};
    mpv_command(mpv_, args);
    WaitFor([](mpv_event_id id) { return id == MPV_EVENT_END_FILE; });
    renderer_->Clear();
  }

  int PositionMs() const {
    double seconds = -1;
    mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &seconds);
    return qRound(seconds * 1000);
  }

  QImage Picture() const { return renderer_->Frame(); }

 private:
  bool WaitFor(const std::function<bool(mpv_event_id)>& done) {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
      const mpv_event* event = mpv_wait_event(mpv_, deadline.remainingTime() / 1000.0);
      if (event->event_id != MPV_EVENT_NONE && done(event->event_id)) return true;
    }
    return false;
  }

  mpv_handle* mpv_ = nullptr;
  mpv_render_context* render_ = nullptr;
  std::unique_ptr<platform::MpvRenderThread> renderer_;
};

// The editor's player with a display widget that shows its picture.
struct Preview {
  Preview() : player(SilentDevice()) {
    display.resize(64, 48);
    display.show();
    player.SetDisplay(&display);
  }
  // The index in the picture the display shows.
  int Shown() { return ReadBarcode(display.grab().toImage()); }

  platform::VideoView display;
  cliploom::TZoMediaPlayer player;
};

struct Target {
  int ms = 0;
  int frame = -1;
};

struct SideResult {
  double openMs = 0;
  double seekMs = 0;
  int frame = -1;
  int positionMs = -1;
};

SideResult ThroughPlayer(Preview& preview, const QString& clip, const Target& target) {
  SideResult result;
  QElapsedTimer clock;
  preview.player.SetFileName(clip);
  clock.start();
  preview.player.Open();
  result.openMs = Milliseconds(clock);
  clock.start();
  preview.player.SetPosition(target.ms);
  result.seekMs = Milliseconds(clock);
  result.positionMs = preview.player.Position();
  preview.display.resize(preview.player.DisplayRect().size());
  result.frame = WaitForFrame([&] { return preview.Shown(); }, target.frame, kRoundPictureWaitMs);
  preview.player.Close();
  return result;
}

SideResult OnBareMpv(BareMpv& bare, const QString& clip, const Target& target) {
  SideResult result;
  QElapsedTimer clock;
  clock.start();
  if (!bare.Open(clip)) return result;
  result.openMs = Milliseconds(clock);
  clock.start();
  bare.Seek(target.ms);
  result.seekMs = Milliseconds(clock);
  result.positionMs = bare.PositionMs();
  result.frame =
      WaitForFrame([&] { return ReadBarcode(bare.Picture()); }, target.frame, kRoundPictureWaitMs);
  bare.Stop();
  return result;
}

Target ParseTarget(const QString& text) {
  const QStringList parts = text.split(u':');
  return {parts.value(0).toInt(), parts.value(1, QStringLiteral("-1")).toInt()};
}

// Seconds MpvDevice first reads before an exact seek's target in an MPEG
// program stream.
constexpr double kProgramStreamOffset = 1.0;

int Pairs(const QString& clip, const QStringList& targets) {
  Preview preview;
  BareMpv bare(kProgramStreamOffset);
  BareMpv barePlain(0);
  struct Side {
    const char* name;
    std::function<SideResult(const Target&)> run;
  };
  const Side sides[] = {
      {"player", [&](const Target& t) { return ThroughPlayer(preview, clip, t); }},
      {"bare", [&](const Target& t) { return OnBareMpv(bare, clip, t); }},
      {"bare_plain", [&](const Target& t) { return OnBareMpv(barePlain, clip, t); }},
  };
  constexpr int kSides = std::size(sides);
  // One untimed round, so that no side pays for the first reads of the clip
  // and the codecs' start.
  for (const Side& side : sides) side.run(ParseTarget(targets.first()));
  for (int round = 0; round < targets.size(); ++round) {
    const Target target = ParseTarget(targets[round]);
    for (int k = 0; k < kSides; ++k) {
      const Side& side = sides[(round + k) % kSides];
      const SideResult result = side.run(target);
      std::printf(
          "round %d side %s target_ms %d expected %d open_ms %.2f seek_ms %.2f frame %d "
          "position_ms %d\n",
          round, side.name, target.ms, target.frame, result.openMs, result.seekMs, result.frame,
          result.positionMs);
    }
  }
  std::printf("peak_kib %ld\n", PeakKilobytes());
  return 0;
}

int FirstPicture(const QString& clip, const Target& target) {
  Preview preview;
  preview.player.SetFileName(clip);
  preview.player.Open();
  preview.display.resize(preview.player.DisplayRect().size());
  preview.player.SetPosition(target.ms);
  const int frame =
      WaitForFrame([&] { return preview.Shown(); }, target.frame, kFirstPictureWaitMs);
  const auto shownAt = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  std::printf("frame %d shown_at_us %lld peak_kib %ld\n", frame,
              static_cast<long long>(shownAt.count()), PeakKilobytes());
  return 0;
}

void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

std::unique_ptr<cliploom::TFormMain> LoadedWindow(platform::QtPrompts& prompts,
                                                  const QString& clip) {
  auto window = std::make_unique<cliploom::TFormMain>(prompts, SilentDevice());
  window->show();
  platform::CenterWindow(*window);
  window->AddSorceMov(clip);
  window->LVSorceMov->selectRow(0);
  window->LVSorceMovDblClick();
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::UseMpvNumericLocale();
  QApplication::setApplicationName(QStringLiteral("ClipLoom"));
  const QStringList args = QApplication::arguments();
  if (args.size() >= 4 && args[1] == "pairs") return Pairs(args[2], args.mid(3));
  if (args.size() == 5 && args[1] == "first") {
    return FirstPicture(args[2], {args[3].toInt(), args[4].toInt()});
  }
  platform::UseIconTheme();
  QApplication::setFont(platform::JapaneseUiFont());
  platform::QtPrompts prompts;
  if (args.size() == 3 && args[1] == "memory") {
    auto window = LoadedWindow(prompts, args[2]);
    RunEventsFor(3000);
    std::printf("peak_kb %ld\n", PeakKilobytes());
    return 0;
  }
  if (args.size() == 4 && args[1] == "screenshot") {
    auto window = LoadedWindow(prompts, args[2]);
    RunEventsFor(1500);
    return window->grab().save(args[3]) ? 0 : 1;
  }
  std::fprintf(stderr,
               "usage: %s pairs CLIP MS:FRAME... | first CLIP MS FRAME | memory CLIP |"
               " screenshot CLIP PNG\n",
               argv[0]);
  return 2;
}
