#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "cliploom/core/ZoJointJob.h"

namespace testing_support {

// Records what a save job tells its window, one line per signal in the order
// they come: "started", "status TEXT", "range MIN-MAX", "at POSITION",
// "reset", "open dir", "finished", "start failed MESSAGE". Keeps the last
// status, the bar's position and whether the save folder may be opened, and
// cancels the job when `cancelWhen` says so of a status text, as a user
// would in the progress window.
class JointJobRecorder : public QObject {
 public:
  explicit JointJobRecorder(cliploom::TZoJointJob& job) {
    using Job = cliploom::TZoJointJob;
    connect(&job, &Job::Started, this, [this] {
      openDir = false;
      log << "started";
    });
    connect(&job, &Job::StatusChanged, this, [this, &job](const QString& text) {
      status = text;
      log << "status " + text;
      if (cancelWhen && cancelWhen(text)) job.Cancel();
    });
    connect(&job, &Job::ProgressRangeChanged, this, [this](int minimum, int maximum) {
      log << QString("range %1-%2").arg(minimum).arg(maximum);
      position = minimum_ = minimum;
    });
    connect(&job, &Job::ProgressChanged, this, [this](int value) {
      position = value;
      log << QString("at %1").arg(value);
    });
    connect(&job, &Job::ProgressReset, this, [this] {
      position = minimum_;
      log << "reset";
    });
    connect(&job, &Job::SaveDirReady, this, [this] {
      openDir = true;
      log << "open dir";
    });
    connect(&job, &Job::Finished, this, [this] { log << "finished"; });
    connect(&job, &Job::StartFailed, this,
            [this](const QString& message) { log << "start failed " + message; });
  }

  // The status lines of the log, in order.
  QStringList Statuses() const { return log.filter("status "); }
  QString LastStatus() const { return status; }

  QStringList log;
  QString status;
  int position = 0;
  bool openDir = false;
  std::function<bool(const QString&)> cancelWhen;

 private:
  int minimum_ = 0;
};

}  // namespace testing_support
