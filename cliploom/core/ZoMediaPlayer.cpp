/*
 * Wraps one platform::MediaDevice. Open closes any earlier device, opens FileName, notes whether
 * there is video and the picture size, and attaches the remembered display. Each device call
 * leaves its code in error_, and ErrorMessage turns that code into text. Only a failed Open and a
 * command given while closed throw. One connection watches the display; SetDisplay replaces it and
 * the destructor drops it.
 */
#include "cliploom/core/ZoMediaPlayer.h"

namespace cliploom {

Q_LOGGING_CATEGORY(lcZoMediaPlayer, "cliploom.mediaplayer")

QString DeviceTypeName(TMPDeviceTypes type) {
  // Listed in the order of TMPDeviceTypes, so the enum value indexes the table directly, with
  // dtAutoSelect at index 0.
  static const char* const kNames[] = {
      "",      "AVIVideo", "CDAudio", "DAT",       "DigitalVideo", "MMMovie",   "MPEGVideo",
      "Other", "Overlay",  "Scanner", "Sequencer", "VCR",          "Videodisc", "WaveAudio",
  };
  return QString::fromLatin1(kNames[type]);
}

TZoMediaPlayer::TZoMediaPlayer(std::unique_ptr<platform::MediaDevice> device, QObject* parent)
    : QObject(parent), device_(std::move(device)) {}

TZoMediaPlayer::~TZoMediaPlayer() {
  // The watcher is dropped first, so a display destroyed during teardown no longer calls back into
  // this player.
  disconnect(displayGone_);
  if (open_) device_->Close();
}

void TZoMediaPlayer::Open() {
  Close();
  qCDebug(lcZoMediaPlayer).noquote() << "DeviceName:" + DeviceTypeName(deviceType_);
  qCDebug(lcZoMediaPlayer).noquote() << "lpstrElementName:" + fileName_;
  error_ = device_->Open(fileName_);
  qCDebug(lcZoMediaPlayer).noquote() << ErrorMessage();
  // open_ is still false here, so a failed open leaves the player closed.
  if (error_ != 0) throw EMCIDeviceError(ErrorMessage());

  open_ = true;
  hasVideo_ = device_->HasVideo();
  const QSize source = device_->SourceSize();
  // These start as the source size; for a video they are replaced by the destination after the
  // display is attached, and SetDisplayRect uses them for a 0-by-0 rectangle.
  dWidth_ = source.width();
  dHeight_ = source.height();
  if (hasVideo_) {
    SetDisplay(display_);
    const QRect rect = DisplayRect();
    dWidth_ = rect.width();
    dHeight_ = rect.height();
  }
  if (deviceType_ == dtCDAudio || deviceType_ == dtVideodisc) timeFormat_ = tfTMSF;
}

void TZoMediaPlayer::Close() {
  if (!open_) return;
  error_ = device_->Close();
  // The flag follows the device rather than the close result, so a close that fails leaves the
  // player open.
  open_ = device_->IsOpen();
  if (!open_) hasVideo_ = false;
}

void TZoMediaPlayer::Play() {
  CheckIfOpen();
  // With AutoRewind, a play at the end first seeks back to 0; the play's own code then replaces
  // the seek's in error_.
  if (autoRewind_ && device_->AtEnd()) error_ = device_->Seek(0);
  error_ = device_->Play();
}

void TZoMediaPlayer::Stop() {
  CheckIfOpen();
  error_ = device_->Stop();
}

int TZoMediaPlayer::Position() const { return open_ ? device_->Position().value_or(0) : 0; }

void TZoMediaPlayer::SetPosition(int position) {
  CheckIfOpen();
  error_ = device_->Seek(position);
}

int TZoMediaPlayer::Length() const {
  CheckIfOpen();
  return device_->Length().value_or(0);
}

TMPModes TZoMediaPlayer::Mode() const {
  if (!open_) return mpNotReady;
  const std::optional<platform::MediaMode> mode = device_->Mode();
  if (!mode) return mpNotReady;
  return *mode == platform::MediaMode::Playing ? mpPlaying : mpStopped;
}

void TZoMediaPlayer::SetDisplay(platform::MediaDisplay* display) {
  disconnect(displayGone_);
  display_ = display;
  if (display && open_ && hasVideo_) {
    error_ = device_->AttachDisplay(display);
    // A failed attach forgets the display and sets up no watcher.
    if (error_ != 0) {
      display_ = nullptr;
      return;
    }
  }
  if (display) {
    // A display destroyed while open is detached, so that the device no
    // longer hands it pictures.
    displayGone_ = connect(display->DisplayObject(), &QObject::destroyed, this, [this] {
      if (open_) device_->AttachDisplay(nullptr);
      display_ = nullptr;
    });
  }
}

QRect TZoMediaPlayer::DisplayRect() const {
  return open_ && hasVideo_ ? device_->Destination() : QRect();
}

void TZoMediaPlayer::SetDisplayRect(const QRect& rect) {
  if (!open_ || !hasVideo_) return;
  // Example: (10, 20, 0, 0) with dWidth_ 320 and dHeight_ 240 becomes (10, 20, 320, 240); a
  // rectangle with only one side 0 is passed on unchanged.
  const QRect target = rect.width() == 0 && rect.height() == 0
                           ? QRect(rect.left(), rect.top(), dWidth_, dHeight_)
                           : rect;
  error_ = device_->SetDestination(target);
}

QString TZoMediaPlayer::ErrorMessage() const {
  const QString text = device_->ErrorText(error_);
  return text.isEmpty() ? QStringLiteral("原因不明のエラー") : text;
}

void TZoMediaPlayer::CheckIfOpen() const {
  if (!open_) throw EMCIDeviceError(QStringLiteral("MCI デバイスがありません"));
}

}  // namespace cliploom
