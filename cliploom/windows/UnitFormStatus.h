#pragma once

// The progress window of a save job: a bar, a status line, and buttons to
// cancel, to open the save folder and to close at the end. The job's signals
// drive it through the setters, and a confirmed cancel goes to the job; the
// window never stops a converter itself. While it shows, the main window is
// disabled. At the end it lists what the job could not save, and why.

#include <QDialog>
#include <QStringList>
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
  // `mainWindow` owns the window, is disabled while it shows and raised
  // after.
  explicit TFormStatus(platform::Prompts& prompts, QWidget* mainWindow = nullptr);

  // Shows every run of `job` from now on: its signals drive the setters
  // below, and a confirmed cancel cancels it.
  void AttachJob(TZoJointJob& job);

  // Shows the window in front of the main window.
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
  // Set when the user confirmed the cancel question; cleared when a job
  // starts.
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
  // Enter presses the focused button.
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The window closes only once the job has finished: neither the keyboard
  // nor the window manager closes it while the job runs.
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  platform::Prompts& prompts_;
  QWidget* mainWindow_;
  platform::FolderOpener folderOpener_;
  // The job's problems, shown when it has finished.
  QStringList problems_;
};

}  // namespace cliploom
