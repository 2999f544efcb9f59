#pragma once

#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/media/MediaDevice.h"

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;

namespace platform {

class MpvRenderThread;

// libmpv refuses to start under a numeric locale whose decimal separator is
// not ".", and the toolkit sets the user's locale when the application object
// is made. A program calls this once after that, before its first MpvDevice.
void UseMpvNumericLocale();

// The media device on libmpv: exact seeks, whole-millisecond positions, and
// the picture rendered in software off the GUI thread (MpvRenderThread) and
// handed to the display through PictureChanged, on the GUI thread. libmpv is
// driven from the GUI thread only; its wakeup callback and the render
// thread's announcements merely post to the GUI thread.
class MpvDevice final : public QObject, public MediaDevice {
  Q_OBJECT

 public:
  struct Options {
    // Off: no sound at all (tests, benchmarks).
    bool audio = true;
  };

  // The options the device gives libmpv before it starts it, as name and
  // value, in order.
  static std::vector<std::pair<const char*, const char*>> Settings(Options options);

  explicit MpvDevice(Options options, QObject* parent = nullptr);
  MpvDevice() : MpvDevice(Options{}) {}
  ~MpvDevice() override;

  int Open(const QString& path) override;
  int Close() override;
  bool IsOpen() const override { return open_; }
  int Play() override;
  int Stop() override;
  int Seek(int ms) override;
  std::optional<int> Position() const override;
  std::optional<int> Length() const override;
  std::optional<MediaMode> Mode() const override;
  bool AtEnd() const override;
  bool HasVideo() const override { return open_ && !source_.isEmpty(); }
  QSize SourceSize() const override { return open_ ? source_ : QSize(); }
  QRect Destination() const override { return destination_; }
  int SetDestination(const QRect& rect) override;
  int AttachDisplay(MediaDisplay* display) override;
  QString ErrorText(int code) const override;

  // Codes of our own, beside libmpv's negative ones.
  enum Error {
    kNoEngine = 1,
    kNotAFile = 2,
    kTimedOut = 3,
    kNotOpen = 4,
  };

 signals:
  // The picture to show and its destination inside the display, whenever
  // either changes while a display is attached (which is connected to it);
  // a null picture when there is none (no file, no video). GUI thread only.
  void PictureChanged(const QImage& picture, const QRect& destination);

 private:
  void DrainEvents();
  // Reads events until `done` accepts one or `timeoutMs` passes.
  bool WaitFor(const std::function<bool(const mpv_event&)>& done, int timeoutMs);
  int SeekExact(int ms);
  // Unloads the file (and anything it redirected to).
  int StopFile(bool waitForEnd);
  double DoubleProperty(const char* name) const;
  // Emits the latest rendered picture at the destination.
  void HandOverPicture();

  mpv_handle* mpv_ = nullptr;
  mpv_render_context* render_ = nullptr;
  std::unique_ptr<MpvRenderThread> renderThread_;
  // The attached display's object (null once it is being destroyed) and
  // the connection that hands it the pictures.
  QPointer<QObject> display_;
  QMetaObject::Connection displayConnection_;
  bool open_ = false;
  long long entryId_ = 0;
  QSize source_;
  QRect destination_;
  int lengthMs_ = 0;
  double frameMs_ = 40.0;
  bool programStream_ = false;
  double demuxerOffset_ = 0.0;
};

}  // namespace platform
