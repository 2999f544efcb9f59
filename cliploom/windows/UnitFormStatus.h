#pragma once

// The progress window of a save job: a bar, a status line, and buttons to
// cancel, to open the save folder and to close at the end. The job drives it
// through the setters and reads Cancelled; the window never stops a
// converter itself. While it shows, the main window is disabled.

#include <QDialog>
#include <functional>

#include "cliploom/core/JobStatusView.h"
#include "platform/system/FolderOpener.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform {
class Prompts;
}

namespace cliploom {

class TFormStatus : public QDialog, public JobStatusView {
  Q_OBJECT

 public:
  // `mainWindow` is disabled while this window shows and raised after.
  explicit TFormStatus(platform::Prompts& prompts, QWidget* mainWindow = nullptr);

  void ShowStatus() override;
  void SetProgressRange(int minimum, int maximum) override;
  void SetProgress(int position) override;
  void ResetProgress() override;
  void SetStatus(const QString& text) override;
  // Finished: Close enabled, Cancel disabled; running: the other way round.
  void SetFinished(bool finished) override;
  void SetOpenDirEnabled(bool enabled) override;
  void SetSaveDir(const QString& folder) override;
  bool IsCancelled() const override { return Cancelled; }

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
