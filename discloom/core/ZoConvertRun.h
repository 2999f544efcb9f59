#pragma once

// A conversion run: converts the waiting items of a queue one after the
// other, one converter per item, through a runner that the run owns. The run
// keeps its state in one place (RunState) and tells its window what to show
// through signals; it never asks the user anything, so the window asks before
// it calls Cancel and shows the end of a run when Finished arrives. A
// converter that cannot be started comes as StartFailed (ConverterJob); its
// item then fails like any other.

#include <QString>
#include <QStringList>

#include "common/InputDamage.h"
#include "platform/process/ConverterJob.h"

namespace discloom {

class ZoConvertInfoObject;
class ZoConvertInfoObjectList;

enum class RunState {
  Idle,        // no run
  Converting,  // the run goes through the waiting items
  Stopping,    // a cancel has stopped the converter and waits for its end
  Cancelling,  // the stopped item goes back to waiting; its partial output is removed
};

class TZoConvertRun : public platform::ConverterJob {
  Q_OBJECT

 public:
  // Works on `queue`, which must outlive the run.
  explicit TZoConvertRun(ZoConvertInfoObjectList& queue, QObject* parent = nullptr);

  // Converts every waiting item of the queue into `saveDir` (ending in "/"),
  // one after the other, and returns when the run has ended or been
  // cancelled. A missing save folder is created when its parent exists;
  // when it cannot be, SaveFolderRefused comes and nothing starts. Does
  // nothing while a run is in progress.
  void Run(const QString& saveDir, bool openSaveDir);

  // Cancels the run: stops the converter and puts the item back to waiting;
  // its partial output, written under a temporary name, is removed. When the item's converter has
  // already ended (while the user was asked), the item keeps its outcome. Either way no further
  // item starts and Finished is not emitted. Returns false, doing nothing, when no run is
  // converting.
  bool Cancel();

  // The runner's handlers; a line or an end can also be fed by hand.
  //
  // A converter output line: a progress reading becomes the situation text.
  void DosCommandConvertNewLine(const QString& line, int outputType);
  // The end of the current item's converter: exit code 0 marks it converted
  // (with a note when the converter went past damaged input), any other
  // code failed, with the reason read from the converter's last lines. The
  // end of a converter stopped by a cancel is left to the cancel.
  void DosCommandConvertTerminated(int exitCode);

  RunState State() const { return state_; }
  // True from the start of a run until it has ended or a cancel is complete.
  bool IsConverting() const { return state_ != RunState::Idle; }
  // How far the current item has come, for the line under the queue; empty
  // until its first progress reading.
  QString SituationText() const { return situationText_; }

  bool IsConverterRunning() const { return DosCommand().IsRunning(); }

 signals:
  // IsConverting() has changed: the window switches its look.
  void ConvertingChanged(bool converting);
  // An item's state has changed: the window rebuilds its rows.
  void QueueChanged();
  // The situation text has been set (also to the same or an empty text).
  void SituationChanged(const QString& text);
  // Every waiting item has been tried; `failed` of them failed. Emitted while
  // the run still counts as converting, so that the window keeps its
  // converting look while it tells the user; the run is idle once the
  // handlers have returned.
  void Finished(bool openSaveDir, int failed);
  // The save folder does not exist and cannot be created: the run has not
  // started.
  void SaveFolderRefused(const QString& folder);

 private:
  // Starts the waiting items one after the other until none is left (then
  // the run ends) or the run is cancelled.
  void ConvertNext();
  void SetState(RunState state);
  // Marks `item` failed for `reason`.
  void Fail(ZoConvertInfoObject& item, const QString& reason);
  void SetSituationText(const QString& text);
  // Makes sure the save folder exists; false when it cannot be made.
  static bool PrepareSaveFolder(const QString& saveDir);

  ZoConvertInfoObjectList& queue_;
  RunState state_ = RunState::Idle;
  QString situationText_;
  // The current converter's last whole output lines, to tell why it failed.
  QStringList lastLines_;
  int failed_ = 0;
  // Damaged input the current converter went past.
  common::InputDamageWatch damage_;
};

}  // namespace discloom
