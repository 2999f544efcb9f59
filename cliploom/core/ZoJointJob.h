#pragma once

// A save job: writes the candidates one file each or joined, one converter
// run per step through a runner that the job owns, and tells its window
// every step through signals. It never asks the user anything: the window
// asks before it calls Cancel, which the job heeds after each output line,
// each run and each joined file. Every output is written under a temporary
// name and takes its final name only when its converter succeeded and wrote
// something, so a failed or cancelled step leaves no half file.

#include <QString>
#include <QStringList>
#include <functional>

#include "common/InputDamage.h"
#include "platform/process/ConverterJob.h"

namespace cliploom {

class TZoJointMovInfo;
class TZoJointMovInfoManager;
struct JobSettings;

class TZoJointJob : public platform::ConverterJob {
  Q_OBJECT

 public:
  explicit TZoJointJob(QObject* parent = nullptr);

  // Runs the whole job for the settings and over the candidates of
  // `candidates`; returns when it has ended, been cancelled or failed. In
  // individual mode a failed candidate is said and the job goes on with the
  // next; in joint mode it ends the job. Any error ends the job with
  // "エラーが発生しました。".
  void RunJob(const TZoJointMovInfoManager& candidates);

  // Asks the running job to stop: a running converter is stopped at its
  // next output line and no further step starts. A new job starts
  // uncancelled.
  void Cancel();

  // True from the start of RunJob until it returns.
  bool IsRunning() const { return running_; }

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
  // and at the end when anything was written): the window lets the user
  // open it.
  void SaveDirReady();
  // What the user must read at the end: one line for each step that failed
  // and each output whose source was damaged, naming the candidate and why.
  // Comes right before Finished, and only when there is such a line.
  void Problems(const QStringList& lines);
  // The job has ended (done, cancelled or failed, as its last status says):
  // the window lets the user close it.
  void Finished();

 private:
  void RunSteps(const JobSettings& settings, const TZoJointMovInfoManager& candidates);
  void RunIndividually(const JobSettings& settings, const TZoJointMovInfoManager& candidates);
  void RunJoined(const JobSettings& settings, const TZoJointMovInfoManager& candidates);
  // Cuts candidate `index` into its output; returns why it failed, empty
  // when it was written or the job was cancelled.
  QString Cut(const JobSettings& settings, const TZoJointMovInfo& candidate, int index);
  // Runs the converter line that `commandFor` makes for a temporary path
  // beside `output`, and gives the output its name when the run succeeded;
  // returns why it failed, empty when it was written or cancelled.
  QString WriteOutput(const QString& output,
                      const std::function<QString(const QString&)>& commandFor);
  // Appends the intermediate files to joint.mpg; false when cancelled.
  bool JoinIntermediates(const JobSettings& settings, int count);
  // A step failed: its line goes to the status and to the problems.
  void SayFailed(const QString& step, const QString& reason);
  // A step succeeded over damaged input: its line goes to the problems.
  void SayDamaged(const QString& step);
  // Ends the job: the status, the problems and Finished.
  void End(const QString& status);
  void ReportCancelled();

  bool running_ = false;
  bool cancelled_ = false;
  int exitCode_ = 0;
  // The current converter's last whole lines, to tell why it failed.
  QStringList lastLines_;
  common::InputDamageWatch damage_;
  QStringList problems_;
};

}  // namespace cliploom
