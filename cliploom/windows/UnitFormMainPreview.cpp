// The main window's preview: following the player, the track bar and its
// keys, the transport buttons, the cut marks, the cut zone's playback and
// adding the marked range as a candidate.
#include <QLabel>
#include <QScopedValueRollback>
#include <QTimer>

#include "cliploom/core/CutMarks.h"
#include "cliploom/core/MovTime.h"
#include "cliploom/core/Thumbnail.h"
#include "cliploom/windows/UnitFormMain.h"
#include "platform/ui/TrackBar.h"

namespace cliploom {
namespace {

// How far 戻る and 進む move the preview.
constexpr int kStepMs = 100;

}  // namespace

bool TFormMain::VideoLoaded() {
  if (!MediaPlayerPreview->FileName().isEmpty()) return true;
  Notice(QStringLiteral("変換元動画リストから動画を読み込んでください"));
  return false;
}

void TFormMain::ShowPreviewPosition() {
  const int position = MediaPlayerPreview->Position();
  TrackBarPreview->setValue(position / 1000);
  lblMovTime->setText(FormatMovTime(position));
}

void TFormMain::TimerUpdatePreviewTimeTimer() {
  if (!trackBarCaptured_) ShowPreviewPosition();
}

void TFormMain::TrackBarPreviewChange() {
  // Thumb moves made by the timers or by keys seek nothing.
  if (!trackBarCaptured_) return;
  MediaPlayerPreview->SetPosition(TrackBarPreview->value() * 1000);
  lblMovTime->setText(FormatMovTime(MediaPlayerPreview->Position()));
}

void TFormMain::TrackBarMouseUp() { TimerPlayCutZone->stop(); }

void TFormMain::TrackBarPreviewKeyDown(int key) {
  if (key == Qt::Key_Left || key == Qt::Key_Up) {
    pngBtnPreviewStopClick();
    pngBtnPreviewBackClick();
  } else if (key == Qt::Key_Right || key == Qt::Key_Down) {
    pngBtnPreviewStopClick();
    pngBtnPreviewStepClick();
  }
}

void TFormMain::pngBtnPreviewPlayClick() {
  if (VideoLoaded()) MediaPlayerPreview->Play();
}

void TFormMain::pngBtnPreviewStopClick() {
  if (VideoLoaded()) MediaPlayerPreview->Stop();
}

void TFormMain::pngBtnPreviewBackClick() {
  if (VideoLoaded()) MediaPlayerPreview->SetPosition(MediaPlayerPreview->Position() - kStepMs);
}

void TFormMain::pngBtnPreviewStepClick() {
  if (VideoLoaded()) MediaPlayerPreview->SetPosition(MediaPlayerPreview->Position() + kStepMs);
}

void TFormMain::pngBtnMoveStartPosClick() {
  if (VideoLoaded()) MediaPlayerPreview->SetPosition(CutStartPos);
}

void TFormMain::pngBtnMoveEndPosClick() {
  if (VideoLoaded()) MediaPlayerPreview->SetPosition(CutEndPos);
}

// A mark is the position of the frame on show (rounded down to the
// millisecond), so that a cut written from it starts on that very frame.
void TFormMain::pngBtnMarkStartPosClick() {
  if (!VideoLoaded()) return;
  SetCutMarks(MediaPlayerPreview->Position(), CutEndPos);
  Notice(QStringLiteral("切り取り開始位置を[") + FormatMovTime(CutStartPos) +
         QStringLiteral("]に設定しました"));
}

void TFormMain::pngBtnMarkEndPosClick() {
  if (!VideoLoaded()) return;
  const int position = MediaPlayerPreview->Position();
  if (!EndMarkAllowed(CutStartPos, position)) {
    Notice(
        QStringLiteral("切り取り終了位置を切り取り開始位置よりも小さく設定することはできません"));
    return;
  }
  SetCutMarks(CutStartPos, position);
  Notice(QStringLiteral("切り取り終了位置を[") + FormatMovTime(CutEndPos) +
         QStringLiteral("]に設定しました"));
}

void TFormMain::pngBtnPlayCutZoneClick() {
  if (!VideoLoaded()) return;
  MediaPlayerPreview->SetPosition(CutStartPos);
  MediaPlayerPreview->Play();
  TimerPlayCutZone->start();
}

void TFormMain::TimerPlayCutZoneTimer() {
  if (!trackBarCaptured_) ShowPreviewPosition();
  if (MediaPlayerPreview->Position() >= CutEndPos) {
    // Off before the stop, so that a failing stop is reported once.
    TimerPlayCutZone->stop();
    MediaPlayerPreview->Stop();
  }
}

void TFormMain::pngBtnMovCutClick() {
  if (!VideoLoaded()) return;
  MediaPlayerPreview->Stop();
  switch (CheckCutRange(CutStartPos, CutEndPos)) {
    case CutRangeCheck::NoEnd:
      Notice(QStringLiteral("切り取り終了位置が設定されていません"));
      return;
    case CutRangeCheck::StartAfterEnd:
      Notice(QStringLiteral("切り取り開始位置が切り取り終了位置よりも大きく設定されています"));
      return;
    case CutRangeCheck::TooShort:
      Notice(QStringLiteral("切り取り範囲が1秒未満です"));
      return;
    case CutRangeCheck::Ok:
      break;
  }
  // Events are processed while the converter makes the thumbnail: a second
  // click meanwhile must do nothing. The track bar is disabled for that time.
  if (thumbnailInMaking_) return;
  const QScopedValueRollback<bool> making(thumbnailInMaking_, true);
  TrackBarPreview->setEnabled(false);
  // The range as marked now: while the converter runs the user may mark
  // again or load another video, which must not change this candidate.
  const QString source = MediaPlayerPreview->FileName();
  const int startPos = CutStartPos;
  const int endPos = CutEndPos;
  QImage thumbnail(kThumbnailSize, QImage::Format_BGR888);
  try {
    ComposeThumbnail(*MovieUtility, thumbnail, source, startPos / 1000.0);
  } catch (...) {
    // No thumbnail, no candidate; the marks stay for another try.
    TrackBarPreview->setEnabled(true);
    return;
  }
  AddTargetMov(source, startPos, endPos, thumbnail);
  ResetPreviewMarks(true);
  RefreshTargetMovList();
  MediaPlayerPreview->SetPosition(0);
}

void TFormMain::WMMove() {
  // A seek to the own position draws a still picture again.
  const TMPModes mode = MediaPlayerPreview->Mode();
  if (mode == mpPaused || mode == mpStopped) {
    MediaPlayerPreview->SetPosition(MediaPlayerPreview->Position());
  }
}

}  // namespace cliploom
