#pragma once

#include <QObject>
#include <QString>

#include "platform/process/DosCommand.h"

namespace platform {

// What every job that runs the converter shares, so that all of them follow
// one idiom: the job owns its runner and connects the runner's events to its
// own handlers (with itself as receiver); it tells its window what to show
// through signals of its own and never asks the user anything; and a
// converter that cannot be started reaches the window through StartFailed,
// relayed from the runner here, for every job. The window connects
// StartFailed to its general error report.
class ConverterJob : public QObject {
  Q_OBJECT

 public:
  // The folder against which a relative converter path ("lib/ffmpeg") is
  // resolved (by default the program's own folder).
  void SetConverterFolder(const QString& folder);

 signals:
  // The converter could not be started; `message` names the command line.
  // The runner then ends the run with TDosCommand::kNotStarted.
  void StartFailed(const QString& message);

 protected:
  explicit ConverterJob(QObject* parent = nullptr);

  TDosCommand& DosCommand() { return dosCommand_; }
  const TDosCommand& DosCommand() const { return dosCommand_; }

 private:
  TDosCommand dosCommand_;
};

}  // namespace platform
