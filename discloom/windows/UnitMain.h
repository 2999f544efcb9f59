#pragma once

// The DVD converter's main window: the queue of video object files in a list
// view, the buttons that add and remove files, the save folder, and the look
// switch between idle and converting. The queue itself (ZoConvertInfo.h)
// knows nothing of the window; the window rebuilds its rows from it after
// every change. A conversion run (ZoConvertRun.h) works on the queue and
// tells the window what to show; the window asks the user and shows the
// messages.

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

#include "discloom/core/ZoConvertInfo.h"
#include "discloom/core/ZoConvertRun.h"
#include "platform/system/FolderOpener.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace platform {
class PictureButton;
class Prompts;
}  // namespace platform

namespace discloom {

class TFormSelectDVD;

class TFormMain : public QWidget {
  Q_OBJECT

 public:
  explicit TFormMain(platform::Prompts& prompts, QWidget* parent = nullptr);

  // Switches between the idle look (false) and the converting look (true),
  // in which only the cancel button acts and drops are refused.
  void SetConverting(bool converting);
  // Whether the medium mounted at `root` (a mount point ending in "/") can be
  // read; never shows a dialog.
  static bool IsDriveReady(const QString& root);

  // The queue side.
  void AddConvertFile(const QString& path);
  // Queues one item per title of the disc at `path` (an image, a folder, a
  // VIDEO_TS.IFO) that is worth converting, with the audio track of the
  // desktop's language; says why when some or all cannot be queued.
  void AddDiscTitles(const QString& path);
  void RefreshFileList();
  bool HasFinished() const;
  void RemoveFinished();
  // Queues the dropped local ".VOB" files and the titles of dropped discs
  // (AddDiscTitles) in order; warns once at the first refused name (another
  // extension, or not a local file).
  void DropFiles(const QList<QUrl>& urls);

  // Button handlers.
  void PngBtnAddFileClick();
  void PngBtnListDeleteClick();
  void PngBtnSelectDirClick();
  // Shows the chapter picker modally and queues the chapters it accepted.
  void PngBtnAddDVDClick();

  // The conversion run. The convert button cleans up the queue, says why
  // nothing starts when it is empty, and runs ConvertRun; the cancel button
  // asks before it cancels.
  void BtnConvertClick();
  void PngBtnConvertCancelClick();
  // What the window shows for the run's signals: the end of a run (saying
  // how many items failed, if any), a save folder that cannot be made, the
  // situation text under the list.
  void ConvertFinished(bool openSaveDir, int failed);
  // The end message of a run with failures: how many, and each failed file
  // with its reason.
  QString FailedSummary(int failed) const;
  // The converted items whose source the converter found damaged, under a
  // line that says their outputs may have gaps; empty when there are none.
  QString DamagedSummary() const;
  void SaveFolderRefused(const QString& folder);
  void ShowSituation();
  void RestoreWindow();

  // Answers whether the window may close now; refuses with a message while a
  // conversion runs.
  void FormCloseQuery(bool& canClose);

  // The file dialog that adds one file to the queue.
  struct OpenDialogSettings {
    QString Filter;
    QString InitialDir;
  };

  ZoConvertInfoObjectList ConvertList;
  QString MyDocumentsDir;  // ends with "/"
  QString DesktopDir;      // ends with "/"
  OpenDialogSettings OpenDialogMovie;
  // Converts the queue's waiting items; owns the converter's runner.
  TZoConvertRun ConvertRun{ConvertList};
  // The chapter picker, created hidden after this window and owned by the
  // program; nullptr until then.
  TFormSelectDVD* FormSelectDVD = nullptr;

  // Opens a folder in the desktop's file browser after a run; tests replace
  // it. By default the folder opener does it, and a failure is said.
  std::function<void(const QString& folder)> OpenFolder;
  platform::FolderOpener& SaveFolderOpener() { return folderOpener_; }

  platform::PictureButton* PngBtnAddFile = nullptr;
  platform::PictureButton* PngBtnAddDVD = nullptr;
  platform::PictureButton* PngBtnListDelete = nullptr;
  QTableWidget* ListViewConvertFile = nullptr;
  QLineEdit* EditSaveDir = nullptr;
  platform::PictureButton* PngBtnSelectDir = nullptr;
  QCheckBox* CBOpenDir = nullptr;
  QLabel* LblSituation = nullptr;
  platform::PictureButton* PngBtnConvertMovie = nullptr;
  platform::PictureButton* PngBtnConvertCancel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  void FormCreate();
  void GetSpecialFolders();
  // Routes drag-and-drop events of the list view to DropFiles; returns true
  // when the event was handled here.
  bool AppMessage(QEvent* event);

  platform::Prompts& prompts_;
  platform::FolderOpener folderOpener_;
};

}  // namespace discloom
