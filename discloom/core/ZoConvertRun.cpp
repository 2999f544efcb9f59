#include "discloom/core/ZoConvertRun.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <optional>
#include <utility>

#include "common/ConvertFailure.h"
#include "common/PathNames.h"
#include "common/PendingOutput.h"
#include "discloom/core/ConvertProgress.h"
#include "discloom/core/DiscSource.h"
#include "discloom/core/ZoConvertInfo.h"
#include "platform/process/EventWait.h"
#include "platform/process/LineSplitter.h"

namespace discloom {
namespace {

const QString kConverterPath = QStringLiteral("lib/ffmpeg");

// How long a cancel waits for the stopped converter's end.
constexpr int kStopWaitMs = 10000;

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
  // Outputs a killed program left half-written in the save folder go first.
  common::RemoveLeftoverOutputs(saveDir);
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
    const QString output = common::MakeUniqueFileName(ItemOutputPath(queue_.SaveDir, *item));
    item->OutputFileName = output;
    // The converter writes under a temporary name beside the output, which
    // takes the final name only once the conversion has succeeded: a failed,
    // cancelled or killed conversion leaves no half file under it.
    common::PendingOutput pending(output);
    if (!pending.IsOpen()) {
      Fail(*item, common::SaveFailureReason(pending.Error()));
      continue;
    }
    DosCommand().CommandLine = kConverterPath + ItemCommandLine(*item, pending.TemporaryPath());
    lastLines_.clear();
    damage_ = common::InputDamageWatch();
    DosCommand().RunAndWait();
    if (!self) return;
    if (item->State != TConvertState::csConverted) continue;
    if (const int error = pending.Commit(); error != 0) {
      Fail(*item, common::SaveFailureReason(error));
    } else if (damage_.Seen()) {
      item->DamageNote = common::DamagedInputReason();
      emit QueueChanged();
    }
  }
}

void TZoConvertRun::DosCommandConvertNewLine(const QString& line, int outputType) {
  if (outputType == platform::kWholeLine) {
    damage_.Feed(line);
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
  if (exitCode != 0) return Fail(*item, common::FailureReasonFor(lastLines_, exitCode));
  item->State = TConvertState::csConverted;
  item->DamageNote.clear();
  emit QueueChanged();
}

void TZoConvertRun::Fail(ZoConvertInfoObject& item, const QString& reason) {
  item.State = TConvertState::csFailed;
  item.FailureReason = reason;
  ++failed_;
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

  if (ZoConvertInfoObject* item = queue_.FindConverting()) item->State = TConvertState::csWaiting;
  SetSituationText(QString());
  emit QueueChanged();
  SetState(RunState::Idle);
  return true;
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
