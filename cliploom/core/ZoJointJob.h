#pragma once

// A save job: writes the candidates one file each or joined, one converter
// run per step through a runner that the job owns, and tells its status view
// every step. It never asks the user anything; the view's cancel flag is
// read after each output line, each run and each joined file.

#include <QObject>

#include "platform/process/DosCommand.h"

namespace cliploom {

class JobStatusView;
class TZoJointMovInfoManager;
struct TJobSettings;

class TZoJointJob : public QObject {
  Q_OBJECT

 public:
  explicit TZoJointJob(QObject* parent = nullptr);

  // Runs the whole job for the settings and over the candidates of
  // `candidates`, showing it in `view`; returns when it has ended, been
  // cancelled or failed. An error that ends the job shows
  // "エラーが発生しました。".
  void RunJob(const TZoJointMovInfoManager& candidates, JobStatusView& view);

  // The runner's handlers.
  void DosCommandNewLine(const QString& line, int outputType);
  void DosCommandTerminated(int exitCode);

  // The folder against which "lib/ffmpeg" is resolved (by default the
  // program's own folder).
  void SetConverterFolder(const QString& folder);

 signals:
  // The converter could not be started; `message` names the command line.
  // The job goes on with its next step.
  void StartFailed(const QString& message);

 private:
  void RunSteps(const TJobSettings& settings, const TZoJointMovInfoManager& candidates);
  // Cuts every candidate; false when cancelled.
  bool CutAll(const TJobSettings& settings, const TZoJointMovInfoManager& candidates,
              qint64& total);
  // Appends the intermediate files to joint.mpg; false when cancelled.
  bool JoinIntermediates(const TJobSettings& settings, int count);
  void Convert(const QString& commandLine);
  void ReportCancelled();
  bool Cancelled() const;

  platform::TDosCommand dosCommand_;
  JobStatusView* view_ = nullptr;
};

}  // namespace cliploom
