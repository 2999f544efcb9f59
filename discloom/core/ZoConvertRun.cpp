#include "discloom/core/ZoConvertRun.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <optional>
#include <utility>

#include "common/ConvertFailure.h"
#include "common/PathNames.h"
#include "discloom/core/ConvertProgress.h"
#include "discloom/core/OutputPath.h"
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
    : ConverterJob(parent), queue_(queue) {
  connect(&DosCommand(), &platform::TDosCommand::OnNewLine, this,
          &TZoConvertRun::DosCommandConvertNewLine);
  connect(&DosCommand(), &platform::TDosCommand::OnTerminated, this,
          &TZoConvertRun::DosCommandConvertTerminated);
}

void TZoConvertRun::Run(const QString& saveDir, bool openSaveDir) {
  if (state_ != RunState::Idle) return;
  if (!PrepareSaveFolder(saveDir)) {
    emit SaveFolderRefused(QDir::toNativeSeparators(QDir::cleanPath(saveDir)));
    return;
  }
  failed_ = 0;
  queue_.SaveDir = saveDir;
  queue_.OpenSaveDir = openSaveDir;
  SetState(RunState::Converting);
  ConvertNext();
}

// Each converter's end only records the outcome; the next item starts here
// once the previous wait has returned, so a long queue never nests one
// waiting loop per file.
void TZoConvertRun::ConvertNext() {
  const QPointer<TZoConvertRun> self(this);
  while (state_ == RunState::Converting) {
    SetSituationText(QString());
    ZoConvertInfoObject* item = queue_.FindWaiting();
    if (!item) {
      emit Finished(queue_.OpenSaveDir, failed_);
      if (self) SetState(RunState::Idle);
      return;
    }
    item->State = TConvertState::csConverting;
    emit QueueChanged();
    // The output name is chosen just before its converter starts, so that
    // outputs written earlier in the run count as taken.
    const QString output =
        common::MakeUniqueFileName(OutputPathFor(queue_.SaveDir, item->SourceFileName));
    item->OutputFileName = output;
    DosCommand().CommandLine =
        kConverterPath + ZoConvertInfoObjectList::BuildCommandLine(item->SourceFileName, output);
    lastLines_.clear();
    DosCommand().RunAndWait();
    if (!self) return;
    // The output name was free when the run chose it: what lies there now
    // is this failed conversion's broken output.
    if (!failedOutput_.isEmpty()) DeletePartialOutput(std::exchange(failedOutput_, QString()));
  }
}

void TZoConvertRun::DosCommandConvertNewLine(const QString& line, int outputType) {
  if (outputType == platform::kWholeLine) {
    lastLines_.append(line);
    if (lastLines_.size() > common::kFailureLinesKept) lastLines_.removeFirst();
  }
  const std::optional<qint64> seconds = ReadProgressSeconds(line);
  if (seconds) SetSituationText(SituationTextFor(*seconds));
}

void TZoConvertRun::DosCommandConvertTerminated(int exitCode) {
  if (state_ == RunState::Stopping) {
    SetState(RunState::Cancelling);
    return;
  }
  if (state_ != RunState::Converting) return;
  ZoConvertInfoObject* item = queue_.FindConverting();
  if (!item) return;
  item->State = exitCode == 0 ? TConvertState::csConverted : TConvertState::csFailed;
  if (exitCode != 0) {
    item->FailureReason = common::FailureReasonFor(lastLines_, exitCode);
    failedOutput_ = item->OutputFileName;
    ++failed_;
  }
  emit QueueChanged();
}

bool TZoConvertRun::Cancel() {
  if (state_ != RunState::Converting) return false;
  if (!DosCommand().IsRunning()) {
    // The item's converter ended while the user was asked: it keeps its
    // outcome, and the run stops before the next item.
    SetSituationText(QString());
    SetState(RunState::Idle);
    return true;
  }
  SetState(RunState::Stopping);
  DosCommand().Stop();
  platform::ProcessEventsUntil([this] { return state_ != RunState::Stopping; }, kStopWaitMs);
  SetState(RunState::Cancelling);

  if (ZoConvertInfoObject* item = queue_.FindConverting()) {
    item->State = TConvertState::csWaiting;
    DeletePartialOutput(item->OutputFileName);
  }
  SetSituationText(QString());
  emit QueueChanged();
  SetState(RunState::Idle);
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

void TZoConvertRun::SetState(RunState state) {
  const bool wasConverting = IsConverting();
  state_ = state;
  if (IsConverting() != wasConverting) emit ConvertingChanged(IsConverting());
}

void TZoConvertRun::SetSituationText(const QString& text) {
  situationText_ = text;
  emit SituationChanged(situationText_);
}

}  // namespace discloom
