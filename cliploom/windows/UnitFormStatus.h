#pragma once

// The progress window of a save job: a bar, a status line, and buttons to
// cancel, to open the save folder and to close at the end. The job's signals
// drive it through the setters, and a confirmed cancel goes to the job; the
// window never stops a converter itself. While it shows, the main window is
// disabled.

#include <QDialog>
#include <functional>

#include "platform/system/FolderOpener.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform {
class Prompts;
}

namespace cliploom {

class TZoJointJob;

class TFormStatus : public QDialog {
  Q_OBJECT

 public:
  // `mainWindow` is disabled while this window shows and raised after.
  explicit TFormStatus(platform::Prompts& prompts, QWidget* mainWindow = nullptr);

  // Shows every run of `job` from now on: its signals drive the setters
  // below, and a confirmed cancel cancels it.
  void AttachJob(TZoJointJob& job);

  // Shows the window; showing clears Cancelled.
  void ShowStatus();
  void SetProgressRange(int minimum, int maximum);
  void SetProgress(int position);
  void ResetProgress();
  void SetStatus(const QString& text);
  // Finished: Close enabled, Cancel disabled; running: the other way round.
  void SetFinished(bool finished);
  void SetOpenDirEnabled(bool enabled);
  void SetSaveDir(const QString& folder);

  // Handlers; also called by tests.
  void BtnCancelClick();
  void BtnOpenDirClick();
  void BtnCloseClick();

  QString SaveDir;
  // Set when the user confirmed the cancel question; cleared at each showing.
  bool Cancelled = false;
  // Opens a folder in the desktop's file browser; tests replace it. By
  // default the folder opener does it, and a failure is said.
  std::function<void(const QString& folder)> OpenFolder;
  platform::FolderOpener& SaveFolderOpener() { return folderOpener_; }

  QProgressBar* ProgressBarStatus = nullptr;
  QLabel* LabelStatus = nullptr;
  QPushButton* BtnCancel = nullptr;
  QPushButton* BtnOpenDir = nullptr;
  QPushButton* BtnClose = nullptr;

 signals:
  // The user confirmed the cancel question.
  void CancelConfirmed();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The window closes only once the job has finished: neither the keyboard
  // nor the window manager closes it while the job runs.
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  platform::Prompts& prompts_;
  QWidget* mainWindow_;
  platform::FolderOpener folderOpener_;
};

}  // namespace cliploom
