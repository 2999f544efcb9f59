/*
 * Runs a save job. RunJob resets the job's state, and RunSteps clears leftover outputs in the save
 * folder. It then either cuts each candidate to its own file, or cuts them all into numbered
 * MPEG-1 parts in the work folder, appends those into joint.mpg and re-encodes that into the final
 * file. Each converter run goes through WriteOutput, which writes under a temporary path, waits
 * for the runner and commits the file only on success. While a run is going, the runner's line and
 * termination handlers fill lastLines_, damage_, exitCode_ and the progress bar; cancelled_ is
 * checked after every run.
 */
#include "cliploom/core/ZoJointJob.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <system_error>

#include "cliploom/core/FileJoin.h"
#include "cliploom/core/FolderTree.h"
#include "cliploom/core/JobProgress.h"
#include "cliploom/core/JobSettings.h"
#include "cliploom/core/ZoJointMovInfo.h"
#include "common/ConvertFailure.h"
#include "common/PathNames.h"
#include "common/PendingOutput.h"
#include "platform/process/LineSplitter.h"

namespace cliploom {
namespace {

const QString kDone = QStringLiteral("全ての処理が完了しました");

// Lengths are qint64 milliseconds but the bar counts in int, so a longer range is capped at
// INT_MAX.
int ClampedToBar(qint64 value) {
  return static_cast<int>(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

// Empties the working folder and makes it anew.
void RenewWorkFolder(const QString& workDir) {
  // Passing the folder as its own root keeps the deletion inside it. The deletion's result is
  // ignored, and mkpath recreates the folder either way.
  DeleteFolderTree(workDir, workDir);
  QDir().mkpath(workDir);
}

// The candidate as the status line names it: "a.mpg(2/3)".
QString CandidateName(const TZoJointMovInfo& candidate, int index, int count) {
  return common::FileNamePart(candidate.FileName) + u'(' + QString::number(index + 1) + u'/' +
         QString::number(count) + u')';
}

QString ProcessingText(const TZoJointMovInfo& candidate, int index, int count) {
  return common::FileNamePart(candidate.FileName) + QStringLiteral("を処理しています(") +
         QString::number(index + 1) + u'/' + QString::number(count) + u')';
}

}  // namespace

TZoJointJob::TZoJointJob(QObject* parent) : ConverterJob(parent) {
  connect(&DosCommand(), &platform::TDosCommand::OnNewLine, this, &TZoJointJob::DosCommandNewLine);
  connect(&DosCommand(), &platform::TDosCommand::OnTerminated, this,
          &TZoJointJob::DosCommandTerminated);
}

void TZoJointJob::RunJob(const TZoJointMovInfoManager& candidates) {
  const JobSettings& settings = candidates.Settings;
  running_ = true;
  cancelled_ = false;
  problems_.clear();
  // Flags and problems from an earlier job are cleared before Started. This way a job started
  // after a cancelled one does not stop at once.
  emit Started(settings.SaveDir);
  try {
    RunSteps(settings, candidates);
  } catch (...) {
    // Any exception, such as an out-of-range candidate index, discards the problem lines gathered
    // so far and ends with the generic error status.
    problems_.clear();
    End(QStringLiteral("エラーが発生しました。"));
  }
  running_ = false;
}

void TZoJointJob::Cancel() { cancelled_ = true; }

void TZoJointJob::RunSteps(const JobSettings& settings, const TZoJointMovInfoManager& candidates) {
  // Outputs a killed program left half-written in the save folder go first.
  common::RemoveLeftoverOutputs(settings.SaveDir);
  if (settings.SaveMode == TSaveMode::smJoint) {
    RunJoined(settings, candidates);
  } else {
    RunIndividually(settings, candidates);
  }
}

void TZoJointJob::RunIndividually(const JobSettings& settings,
                                  const TZoJointMovInfoManager& candidates) {
  const int count = candidates.Count();
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    const TZoJointMovInfo& candidate = candidates.GetJointMovInfo(i);
    emit ProgressRangeChanged(0, ClampedToBar(candidate.EndPos - candidate.StartPos));
    emit StatusChanged(ProcessingText(candidate, i, count));
    const QString reason = Cut(settings, candidate, i);
    // A cancelled run returns an empty reason. Checking cancelled_ first keeps a cancel, or a
    // missing source met after one, from being reported as a failure.
    if (cancelled_) return ReportCancelled();
    if (!reason.isEmpty()) {
      ++failed;
      SayFailed(CandidateName(candidate, i, count), reason);
      continue;
    }
    // WriteOutput resets damage_ before each run, so this reflects only this candidate's converter
    // lines.
    if (damage_.Seen()) SayDamaged(CandidateName(candidate, i, count));
    emit SaveDirReady();
  }
  emit ProgressReset();
  // After the final reset, the folder is offered again only if something was written. With no
  // candidates nothing is offered, and the job ends with the done status.
  if (failed < count) emit SaveDirReady();
  if (failed > 0)
    return End(QStringLiteral("%1件中%2件を保存できませんでした").arg(count).arg(failed));
  End(problems_.isEmpty() ? kDone : QStringLiteral("保存しましたが、欠けがあるかもしれません"));
}

void TZoJointJob::RunJoined(const JobSettings& settings,
                            const TZoJointMovInfoManager& candidates) {
  const int count = candidates.Count();
  // The work folder starts empty, so parts left by an earlier job are never joined.
  RenewWorkFolder(settings.WorkDir);
  emit StatusChanged(QStringLiteral("動画の抜き出し処理を行っています"));
  qint64 total = 0;
  for (int i = 0; i < count; ++i) {
    const TZoJointMovInfo& candidate = candidates.GetJointMovInfo(i);
    const qint64 length = candidate.EndPos - candidate.StartPos;
    // The final encode's bar range is the sum of the cuts: cuts of 2000 and 3500 ms give 5500.
    total += length;
    emit ProgressRangeChanged(0, ClampedToBar(length));
    emit StatusChanged(ProcessingText(candidate, i, count));
    const QString reason = Cut(settings, candidate, i);
    if (cancelled_) return ReportCancelled();
    if (!reason.isEmpty()) {
      // Without this part the joined video cannot be made: nothing of it is
      // kept.
      RenewWorkFolder(settings.WorkDir);
      SayFailed(CandidateName(candidate, i, count), reason);
      return End(QStringLiteral("結合した動画を保存できませんでした"));
    }
    if (damage_.Seen()) SayDamaged(CandidateName(candidate, i, count));
  }

  emit StatusChanged(QStringLiteral("動画の結合を行っています"));
  try {
    // A false result means the join saw the cancel flag. File errors arrive as std::system_error,
    // whose code picks the failure text.
    if (!JoinIntermediates(settings, count)) return ReportCancelled();
  } catch (const std::system_error& error) {
    RenewWorkFolder(settings.WorkDir);
    SayFailed(QStringLiteral("動画の結合"), common::SaveFailureReason(error.code().value()));
    return End(QStringLiteral("結合した動画を保存できませんでした"));
  }

  emit StatusChanged(QStringLiteral("結合した動画のエンコードを行っています"));
  emit ProgressRangeChanged(0, ClampedToBar(total));
  const QString reason =
      WriteOutput(settings.SaveDir + settings.SaveFileName,
                  [&](const QString& path) { return JointCommandWriting(settings, path); });
  // A cancel leaves the work folder as it is; the next joint job renews it at its start.
  if (cancelled_) return ReportCancelled();
  // The parts and joint.mpg are dropped whether the final encode succeeded or failed.
  RenewWorkFolder(settings.WorkDir);
  if (!reason.isEmpty()) {
    SayFailed(settings.SaveFileName, reason);
    return End(QStringLiteral("結合した動画を保存できませんでした"));
  }
  emit ProgressReset();
  emit SaveDirReady();
  End(problems_.isEmpty() ? kDone : QStringLiteral("保存しましたが、欠けがあるかもしれません"));
}

QString TZoJointJob::Cut(const JobSettings& settings, const TZoJointMovInfo& candidate,
                         int index) {
  // A source deleted or renamed since it was added: the converter would only
  // say "No such file or directory", which could as well be the save folder.
  if (!QFileInfo(candidate.FileName).isFile())
    return QStringLiteral("変換元の動画が見つかりません");
  // An individual output's name is chosen now, after the earlier runs have
  // written theirs.
  return WriteOutput(CutOutputPath(settings, candidate, index), [&](const QString& path) {
    return CutCommandWriting(settings, candidate, path);
  });
}

QString TZoJointJob::WriteOutput(const QString& output,
                                 const std::function<QString(const QString&)>& commandFor) {
  // Opening the pending file first makes an unwritable save folder fail before the converter
  // starts.
  common::PendingOutput pending(output);
  if (!pending.IsOpen()) return common::SaveFailureReason(pending.Error());
  lastLines_.clear();
  damage_ = common::InputDamageWatch();
  // Per-run state is reset here because the handlers write into it while RunAndWait blocks.
  exitCode_ = 0;
  DosCommand().CommandLine = commandFor(pending.TemporaryPath());
  DosCommand().RunAndWait();
  // Checked before the exit code, so a converter stopped by a cancel is not reported as failing.
  if (cancelled_) return QString();
  if (exitCode_ != 0) return common::FailureReasonFor(lastLines_, exitCode_);
  // A zero exit that wrote nothing still counts as a failure.
  if (pending.WrittenSize() <= 0) return QStringLiteral("変換プログラムが何も書き出しませんでした");
  // A nonzero result from Commit is the error that kept the file from taking its final name.
  if (const int error = pending.Commit()) return common::SaveFailureReason(error);
  return QString();
}

bool TZoJointJob::JoinIntermediates(const JobSettings& settings, int count) {
  QStringList parts;
  for (int i = 0; i < count; ++i)
    parts << settings.WorkDir + QString::number(i) + QStringLiteral(".mpg");
  // The bar's range is set once joint.mpg has been made, before the first part.
  const auto starting = [this, count](int i) {
    // During the join the bar counts parts: with 3 parts the range is 0..2, and the position is
    // the index of the part being appended.
    if (i == 0) emit ProgressRangeChanged(0, count - 1);
    emit ProgressChanged(i);
  };
  return JoinFiles(parts, settings.WorkDir + QStringLiteral("joint.mpg"), starting,
                   [this] { return cancelled_; });
}

void TZoJointJob::DosCommandNewLine(const QString& line, int outputType) {
  if (!running_) return;
  if (outputType == platform::kWholeLine) {
    lastLines_.append(line);
    // Keeps only the newest kFailureLinesKept whole lines, dropping the oldest.
    if (lastLines_.size() > common::kFailureLinesKept) lastLines_.removeFirst();
    damage_.Feed(line);
  }
  // Progress is read from every line, including ones that are not whole lines.
  if (const std::optional<int> position = ReadProgressMilliseconds(line))
    emit ProgressChanged(*position);
  // Cancel only sets the flag; the converter itself is stopped here, when its next output line
  // arrives.
  if (cancelled_ && DosCommand().IsRunning()) DosCommand().Stop();
}

void TZoJointJob::DosCommandTerminated(int exitCode) {
  // Only a running job records the exit code; WriteOutput sets it back to 0 before each run.
  if (running_) exitCode_ = exitCode;
}

void TZoJointJob::SayFailed(const QString& step, const QString& reason) {
  // Each status and problem line is the step, a full-width colon and the reason.
  const QString line = step + u'：' + reason;
  problems_ << line;
  emit StatusChanged(line);
}

void TZoJointJob::SayDamaged(const QString& step) {
  problems_ << step + u'：' + common::DamagedInputReason();
}

void TZoJointJob::End(const QString& status) {
  emit StatusChanged(status);
  // Problems is sent only when there are lines, and always just before Finished.
  if (!problems_.isEmpty()) emit Problems(problems_);
  emit Finished();
}

void TZoJointJob::ReportCancelled() {
  emit StatusChanged(QStringLiteral("キャンセルしました"));
  // The bar goes back to 0. No Problems signal is sent, so lines gathered before the cancel are
  // not shown.
  emit ProgressChanged(0);
  emit Finished();
}

}  // namespace cliploom
