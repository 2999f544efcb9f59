#pragma once

// A save job: writes the candidates one file each or joined, one converter
// run per step through a runner that the job owns, and tells its window
// every step through signals. It never asks the user anything: the window
// asks before it calls Cancel, which the job heeds after each output line,
// each run and each joined file.

#include <QString>

#include "platform/process/ConverterJob.h"

namespace cliploom {

class TZoJointMovInfoManager;
struct JobSettings;

class TZoJointJob : public platform::ConverterJob {
  Q_OBJECT

 public:
  explicit TZoJointJob(QObject* parent = nullptr);

  // Runs the whole job for the settings and over the candidates of
  // `candidates`; returns when it has ended, been cancelled or failed. An
  // error that ends the job shows "エラーが発生しました。".
  void RunJob(const TZoJointMovInfoManager& candidates);

  // Asks the running job to stop: a running converter is stopped at its
  // next output line and no further step starts. A new job starts
  // uncancelled.
  void Cancel();

  // The runner's handlers.
  void DosCommandNewLine(const QString& line, int outputType);
  void DosCommandTerminated(int exitCode);

 signals:
  // A job has begun, writing into `saveDir`: the window shows it running
  // (cancel enabled; close and the save folder's button disabled).
  void Started(const QString& saveDir);
  // The text that says what the job is doing or how it ended.
  void StatusChanged(const QString& text);
  // The bar's new range; its position goes to `minimum`.
  void ProgressRangeChanged(int minimum, int maximum);
  void ProgressChanged(int position);
  // The bar goes back to its minimum.
  void ProgressReset();
  // The save folder holds the job's output (after each individual output,
  // and at the end): the window lets the user open it.
  void SaveDirReady();
  // The job has ended (done, cancelled or failed, as its last status says):
  // the window lets the user close it.
  void Finished();

 private:
  void RunSteps(const JobSettings& settings, const TZoJointMovInfoManager& candidates);
  // Cuts every candidate; false when cancelled.
  bool CutAll(const JobSettings& settings, const TZoJointMovInfoManager& candidates,
              qint64& total);
  // Appends the intermediate files to joint.mpg; false when cancelled.
  bool JoinIntermediates(const JobSettings& settings, int count);
  void Convert(const QString& commandLine);
  void ReportCancelled();

  bool running_ = false;
  bool cancelled_ = false;
};

}  // namespace cliploom
