/*
 * Builds a fixed-size, non-modal progress dialog owned by the main window, and lets a TZoJointJob
 * drive it through the signals connected in AttachJob. Started resets the per-run state and shows
 * the window, and the status and progress signals go straight to the setters. A Problems list is
 * held until Finished and then shown under the last status line. A confirmed cancel leaves only as
 * CancelConfirmed, which AttachJob connects to the job's Cancel. BtnClose doubles as the finished
 * flag: closeEvent and reject let the window go only while it is enabled.
 */
#include "cliploom/windows/UnitFormStatus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "cliploom/core/ZoJointJob.h"
#include "platform/prompts/Prompts.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/WindowStyle.h"

namespace cliploom {

TFormStatus::TFormStatus(platform::Prompts& prompts, QWidget* mainWindow)
    : QDialog(mainWindow), prompts_(prompts), mainWindow_(mainWindow) {
  // Owned by the main window, so that the window manager keeps it in front
  // of it (also after the cancel question and clicks on the main window);
  // disabling the main window disables it too, so it enables itself again
  // when it shows (showEvent).
  setWindowTitle(QStringLiteral("状況"));
  // Every child below is placed by absolute geometry inside this 465 x 93 area.
  platform::MakeFixedWindow(*this, QSize(465, 93));
  // No close box and no system menu: the way out is 閉じる at the end.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(false);

  ProgressBarStatus = new QProgressBar(this);
  ProgressBarStatus->setGeometry(8, 12, 449, 17);
  // Range 0 to 100 until the job sends ProgressRangeChanged.
  ProgressBarStatus->setRange(0, 100);
  ProgressBarStatus->setValue(0);
  ProgressBarStatus->setTextVisible(false);
  LabelStatus = new QLabel(this);
  // Tall enough for the descenders of the UI font.
  LabelStatus->setGeometry(8, 34, 449, 16);
  LabelStatus->setAlignment(Qt::AlignCenter);
  BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  BtnCancel->setGeometry(107, 55, 75, 25);
  BtnOpenDir = new QPushButton(QStringLiteral("保存先を開く"), this);
  BtnOpenDir->setGeometry(195, 55, 75, 25);
  BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
  BtnClose->setGeometry(283, 55, 75, 25);
  // With no auto-default button, Enter does not press a fixed button; keyPressEvent presses the
  // focused one instead.
  for (QPushButton* button : {BtnCancel, BtnOpenDir, BtnClose}) button->setAutoDefault(false);
  // Tab goes from Close to Open Folder to Cancel, the reverse of their left-to-right order.
  setTabOrder(BtnClose, BtnOpenDir);
  setTabOrder(BtnOpenDir, BtnCancel);

  platform::ConnectGuarded(prompts_, BtnCancel, &QPushButton::clicked, this,
                           &TFormStatus::BtnCancelClick);
  platform::ConnectGuarded(prompts_, BtnOpenDir, &QPushButton::clicked, this,
                           &TFormStatus::BtnOpenDirClick);
  platform::ConnectGuarded(prompts_, BtnClose, &QPushButton::clicked, this,
                           &TFormStatus::BtnCloseClick);
  // By default a click goes through folderOpener_, whose Failed signal shows the folder-not-opened
  // message; a test that replaces OpenFolder bypasses the opener.
  OpenFolder = [this](const QString& folder) { folderOpener_.Open(folder); };
  connect(&folderOpener_, &platform::FolderOpener::Failed, this, [this](const QString& folder) {
    platform::RunGuarded(prompts_, [&] {
      prompts_.ShowMessage(platform::FolderNotOpenedText(folder), QApplication::applicationName(),
                           platform::PromptIcon::None);
    });
  });
  // The status line starts empty.
  SetStatus(QString());
}

void TFormStatus::AttachJob(TZoJointJob& job) {
  // Each run starts clean: problems from an earlier run are dropped, Cancel is on, Close is off,
  // and Open Folder stays off until SaveDirReady.
  connect(&job, &TZoJointJob::Started, this, [this](const QString& saveDir) {
    Cancelled = false;
    problems_.clear();
    SetSaveDir(saveDir);
    SetFinished(false);
    SetOpenDirEnabled(false);
    ShowStatus();
  });
  connect(&job, &TZoJointJob::StatusChanged, this, &TFormStatus::SetStatus);
  connect(&job, &TZoJointJob::ProgressRangeChanged, this, &TFormStatus::SetProgressRange);
  connect(&job, &TZoJointJob::ProgressChanged, this, &TFormStatus::SetProgress);
  connect(&job, &TZoJointJob::ProgressReset, this, &TFormStatus::ResetProgress);
  connect(&job, &TZoJointJob::SaveDirReady, this, [this] { SetOpenDirEnabled(true); });
  // Each Problems signal replaces the list; nothing is shown until Finished.
  connect(&job, &TZoJointJob::Problems, this,
          [this](const QStringList& lines) { problems_ = lines; });
  connect(&job, &TZoJointJob::Finished, this, [this] {
    // Close is enabled before the message, so the window can be dismissed once the message is
    // answered. The message is the status text, a blank line, then one problem per line.
    SetFinished(true);
    if (!problems_.isEmpty()) {
      platform::RunGuarded(prompts_, [this] {
        prompts_.ShowMessage(LabelStatus->text() + QStringLiteral("\n\n") + problems_.join(u'\n'),
                             QApplication::applicationName(), platform::PromptIcon::None);
      });
    }
  });
  connect(this, &TFormStatus::CancelConfirmed, &job, &TZoJointJob::Cancel);
}

void TFormStatus::ShowStatus() {
  // Centered over the main window on every show, not only the first.
  platform::CenterWindow(*this, mainWindow_);
  show();
  raise();
}

void TFormStatus::SetProgressRange(int minimum, int maximum) {
  ProgressBarStatus->setMinimum(minimum);
  ProgressBarStatus->setMaximum(maximum);
  // The bar drops to the new minimum so it never keeps a position from the old range.
  ProgressBarStatus->setValue(minimum);
}

void TFormStatus::SetProgress(int position) { ProgressBarStatus->setValue(position); }

void TFormStatus::ResetProgress() { ProgressBarStatus->setValue(ProgressBarStatus->minimum()); }

void TFormStatus::SetStatus(const QString& text) { LabelStatus->setText(text); }

void TFormStatus::SetFinished(bool finished) {
  BtnClose->setEnabled(finished);
  BtnCancel->setEnabled(!finished);
}

void TFormStatus::SetOpenDirEnabled(bool enabled) { BtnOpenDir->setEnabled(enabled); }

void TFormStatus::SetSaveDir(const QString& folder) { SaveDir = folder; }

// A "no" answer changes nothing: Cancelled stays false and the job keeps running.
void TFormStatus::BtnCancelClick() {
  if (prompts_.AskYesNo(QStringLiteral("キャンセルしてよろしいですか？"), QStringLiteral("確認"),
                        platform::PromptIcon::None)) {
    Cancelled = true;
    emit CancelConfirmed();
  }
}

void TFormStatus::BtnOpenDirClick() {
  // With OpenFolder emptied, the click does nothing.
  if (OpenFolder) OpenFolder(SaveDir);
}

// Hidden rather than closed; hideEvent then gives the main window back.
void TFormStatus::BtnCloseClick() { hide(); }

void TFormStatus::showEvent(QShowEvent* event) {
  if (mainWindow_) mainWindow_->setEnabled(false);
  // Must follow disabling the main window, which would otherwise leave this window disabled too.
  setEnabled(true);
  QDialog::showEvent(event);
}

void TFormStatus::keyPressEvent(QKeyEvent* event) {
  if (platform::PressFocusedButton(*this, *event)) return;
  QDialog::keyPressEvent(event);
}

void TFormStatus::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Only hides the program makes give the main window back; a hide from the window system, such as
  // minimizing, leaves it disabled.
  if (!mainWindow_ || event->spontaneous()) return;
  mainWindow_->setEnabled(true);
  mainWindow_->raise();
  mainWindow_->activateWindow();
}

void TFormStatus::closeEvent(QCloseEvent* event) {
  // Close is enabled only after SetFinished(true), so a close request during a run is dropped.
  if (!BtnClose->isEnabled()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TFormStatus::reject() {
  // Escape ends up here; during a run it does nothing, and afterwards it hides, so hideEvent
  // restores the main window.
  if (BtnClose->isEnabled()) hide();
}

}  // namespace cliploom
