#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "platform/process/LineSplitter.h"  // OutputType

namespace platform {

// Runs one console program at a time and hands its output to the GUI thread
// line by line.
//
// - `CommandLine` is one text, program first; it is split into arguments by
//   SplitCommandLine and the program is started directly, never through a
//   shell. A relative program path is resolved against the program folder
//   (the folder of the running executable unless SetProgramFolder says
//   otherwise).
// - Standard output and standard error feed one pipe; stdin is empty. The
//   output is split as LineSplitter says; every piece reaches `OnNewLine` on
//   the GUI thread, in order. An exception escaping `OnNewLine` loses that
//   line and nothing else.
// - `OnTerminated` comes once per run on the GUI thread, after the last line,
//   with the child's exit code (128 + the signal number for a child killed by a
//   signal); after Stop with kStopped. A new RunAndWait may be started from
//   inside it; from then on IsRunning and Stop refer to the new child.
// - A program that cannot be started is reported through `OnStartFailed` with
//   the text "<command line> doesn't exist." (each program shows it in its
//   general error report, see ConverterJob), and the run then ends at once
//   with kNotStarted.
// - The events are signals, emitted on the GUI thread; their handlers run
//   before the runner goes on. Connect them with a receiver, as every
//   connection here is made.
// - Every child runs in a session of its own, so that Stop can end the whole
//   process group: no converter outlives a cancel. The child is also killed
//   when the thread that ran it ends, so run it from the GUI thread: then no
//   converter outlives the program, even one killed by a signal.
class TDosCommand : public QObject {
  Q_OBJECT

 public:
  // Exit code delivered after Stop: the system's "still active" code.
  static constexpr int kStopped = 259;
  // Exit code delivered when the program could not be started.
  static constexpr int kNotStarted = 127;

  explicit TDosCommand(QObject* parent = nullptr);
  ~TDosCommand() override;

  // The whole command line of the next run.
  QString CommandLine;

  // Starts CommandLine and keeps the GUI thread processing events until the
  // end event has been delivered (after Stop: at the next turn of the event
  // loop, whether or not the child has gone yet). Returns the exit code.
  // An empty command line starts nothing and returns 0 without events.
  int RunAndWait();

  // Kills the running child and everything it started. IsRunning is false
  // from the moment this returns; OnTerminated(kStopped) follows.
  void Stop();

  bool IsRunning() const;

  void SetProgramFolder(const QString& folder);

 signals:
  // A piece of output: the line without its end, and its OutputType
  // (kWholeLine or kLineBeginning).
  void OnNewLine(const QString& line, int outputType);
  // The end of a run, with its exit code.
  void OnTerminated(int exitCode);
  // The text that explains why the program could not be started; comes
  // before OnTerminated(kNotStarted).
  void OnStartFailed(const QString& message);

 private:
  struct Run;

  QString ResolveProgram(const QString& program) const;
  void Pump(std::shared_ptr<Run> run);
  void ReportStartFailure(const QString& message);
  void DeliverLine(const QString& line, int outputType);
  void DeliverEnd(const std::shared_ptr<Run>& run, int exitCode);

  QString programFolder_;
  std::shared_ptr<Run> current_;
  // Runs whose RunAndWait is still waiting, outermost first.
  std::vector<std::shared_ptr<Run>> waiting_;
};

}  // namespace platform
