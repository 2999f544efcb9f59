#include "discloom/core/ZoConvertRun.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <optional>
#include <utility>

#include "common/PathNames.h"
#include "discloom/core/ConvertFailure.h"
#include "discloom/core/ConvertProgress.h"
#include "discloom/core/DiscSource.h"
#include "discloom/core/ZoConvertInfo.h"
#include "platform/process/EventWait.h"
#include "platform/process/LineSplitter.h"

namespace discloom {
namespace {

const QString kConverterPath = QStringLiteral("lib/ffmpeg");

// How long a cancel waits for the stopped converter's end, and how long it
// keeps trying to delete the partial output.
constexpr int kStopWaitMs = 10000;
constexpr int kDeleteRetryMs = 3000;

}  // namespace

TZoConvertRun::TZoConvertRun(ZoConvertInfoObjectList& queue, QObject* parent)
    : QObject(parent), queue_(queue) {
  dosCommandConvert_.OnNewLine = [this](const QString& line, int outputType) {
    DosCommandConvertNewLine(line, outputType);
  };
  dosCommandConvert_.OnTerminated = [this](int exitCode) { DosCommandConvertTerminated(exitCode); };
  dosCommandConvert_.OnStartFailed = [this](const QString& message) { emit StartFailed(message); };
}

void TZoConvertRun::SetConverterFolder(const QString& folder) {
  dosCommandConvert_.SetProgramFolder(folder);
}

void TZoConvertRun::Run(const QString& saveDir, bool openSaveDir) {
  if (state_ != TRunState::Idle) return;
  if (!PrepareSaveFolder(saveDir)) {
    emit SaveFolderRefused(QDir::toNativeSeparators(QDir::cleanPath(saveDir)));
    return;
  }
  failed_ = 0;
  queue_.SaveDir = saveDir;
  queue_.OpenSaveDir = openSaveDir;
  SetState(TRunState::Converting);
  ConvertNext();
}

// Each converter's end only records the outcome; the next item starts here
// once the previous wait has returned, so a long queue never nests one
// waiting loop per file.
void TZoConvertRun::ConvertNext() {
  const QPointer<TZoConvertRun> self(this);
  while (state_ == TRunState::Converting) {
    SetSituationText(QString());
    ZoConvertInfoObject* item = queue_.FindWaiting();
    if (!item) {
      emit Finished(queue_.OpenSaveDir, failed_);
      if (self) SetState(TRunState::Idle);
      return;
    }
    item->State = TConvertState::csConverting;
    emit QueueChanged();
    // The output name is chosen just before its converter starts, so that
    // outputs written earlier in the run count as taken.
    const QString output = common::MakeUniqueFileName(ItemOutputPath(queue_.SaveDir, *item));
    item->OutputFileName = output;
    dosCommandConvert_.CommandLine = kConverterPath + ItemCommandLine(*item, output);
    lastLines_.clear();
    dosCommandConvert_.RunAndWait();
    if (!self) return;
    // The output name was free when the run chose it: what lies there now
    // is this failed conversion's broken output.
    if (!failedOutput_.isEmpty()) DeletePartialOutput(std::exchange(failedOutput_, QString()));
  }
}

void TZoConvertRun::DosCommandConvertNewLine(const QString& line, int outputType) {
  if (outputType == platform::kWholeLine) {
    lastLines_.append(line);
    if (lastLines_.size() > kFailureLinesKept) lastLines_.removeFirst();
  }
  const std::optional<qint64> seconds = ReadProgressSeconds(line);
  if (seconds) SetSituationText(SituationTextFor(*seconds));
}

void TZoConvertRun::DosCommandConvertTerminated(int exitCode) {
  if (state_ == TRunState::Stopping) {
    SetState(TRunState::Cancelling);
    return;
  }
  if (state_ != TRunState::Converting) return;
  ZoConvertInfoObject* item = queue_.FindConverting();
  if (!item) return;
  item->State = exitCode == 0 ? TConvertState::csConverted : TConvertState::csFailed;
  if (exitCode != 0) {
    item->FailureReason = FailureReasonFor(lastLines_, exitCode);
    failedOutput_ = item->OutputFileName;
    ++failed_;
  }
  emit QueueChanged();
}

bool TZoConvertRun::Cancel() {
  if (state_ != TRunState::Converting) return false;
  if (!dosCommandConvert_.IsRunning()) {
    // The item's converter ended while the user was asked: it keeps its
    // outcome, and the run stops before the next item.
    SetSituationText(QString());
    SetState(TRunState::Idle);
    return true;
  }
  SetState(TRunState::Stopping);
  dosCommandConvert_.Stop();
  platform::ProcessEventsUntil([this] { return state_ != TRunState::Stopping; }, kStopWaitMs);
  SetState(TRunState::Cancelling);

  if (ZoConvertInfoObject* item = queue_.FindConverting()) {
    item->State = TConvertState::csWaiting;
    DeletePartialOutput(item->OutputFileName);
  }
  SetSituationText(QString());
  emit QueueChanged();
  SetState(TRunState::Idle);
  return true;
}

void TZoConvertRun::DeletePartialOutput(const QString& path) {
  if (path.isEmpty()) return;
  platform::ProcessEventsUntil([&] { return !QFile::exists(path) || QFile::remove(path); },
                               kDeleteRetryMs);
}

bool TZoConvertRun::PrepareSaveFolder(const QString& saveDir) {
  const QDir folder(saveDir);
  if (folder.exists()) return true;
  QDir parent(folder.absolutePath());
  return parent.cdUp() && parent.mkdir(folder.dirName());
}

void TZoConvertRun::SetState(TRunState state) {
  const bool wasConverting = IsConverting();
  state_ = state;
  if (IsConverting() != wasConverting) emit ConvertingChanged(IsConverting());
}

void TZoConvertRun::SetSituationText(const QString& text) {
  situationText_ = text;
  emit SituationChanged(situationText_);
}

}  // namespace discloom
