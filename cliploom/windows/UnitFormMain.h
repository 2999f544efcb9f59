#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

#include "cliploom/core/ZoJointJob.h"
#include "cliploom/core/ZoJointMovInfo.h"
#include "cliploom/core/ZoMediaPlayer.h"
#include "cliploom/core/ZoMovieUtility.h"
#include "cliploom/core/ZoSorceMovList.h"

class QGroupBox;
class QLabel;
class QCloseEvent;
class QListWidget;
class QMoveEvent;
class QScrollArea;
class QTableWidget;
class QTimer;

namespace platform {
class MediaDevice;
class PictureButton;
class Prompts;
class TrackBar;
class VideoView;
}  // namespace platform

namespace cliploom {

class TFormConfig;
class TFormStatus;

// The cut-and-join editor's main window: the source video list on the left,
// the preview on the right, the cut candidates below. Its controls, fields
// and handlers keep the names the design gives them. The controls and fields
// are public only because the tests (and the preview's benchmark driver)
// reach them, to click and read controls, to set up marks and to read the
// candidates; the handlers are members and need no such access. State kept
// in pairs changes in one place each: the marks and the track bar's
// selection in SetCutMarks, the candidates and their thumbnails in
// AddTargetMov, MoveTargetMov and DeleteTargetMov.
class TFormMain : public QWidget {
  Q_OBJECT

 public:
  // The size of the candidates' pictures (ImageListTargetMov).
  static constexpr QSize kThumbnailSize{64, 64};

  // `device` plays the preview; the window owns it through its player.
  TFormMain(platform::Prompts& prompts, std::unique_ptr<platform::MediaDevice> device,
            QWidget* parent = nullptr);
  ~TFormMain() override;

  // Source list (left).
  void AddSorceMov(const QString& path);
  void btnAddSorceMovClick();
  // Files dropped on the source list, in the order of the drop.
  void DropFiles(const QStringList& names);
  void btnDelSorceMovClick();
  void LVSorceMovDblClick();
  void LoadSelectedSorceMov();
  void LoadPreviewMov(const QString& path);
  void FitPreviewRect();
  void SetupTrackBar();

  // Preview (right): following the player, the track bar and the keys on
  // it, the transport buttons, the cut marks and the add button. Every
  // button first asks for a loaded video.
  void TimerUpdatePreviewTimeTimer();
  // Seeks to the whole second only while the user drags the thumb.
  void TrackBarPreviewChange();
  // A released track bar ends the cut zone's stop at the end mark.
  void TrackBarMouseUp();
  // Arrow keys stop, then step 100 ms back (left, up) or forward (right,
  // down); the track bar still handles the key itself.
  void TrackBarPreviewKeyDown(int key);
  void pngBtnPreviewPlayClick();
  void pngBtnPreviewStopClick();
  void pngBtnPreviewBackClick();
  void pngBtnPreviewStepClick();
  void pngBtnMarkStartPosClick();
  void pngBtnMarkEndPosClick();
  void pngBtnMoveStartPosClick();
  void pngBtnMoveEndPosClick();
  void pngBtnPlayCutZoneClick();
  void TimerPlayCutZoneTimer();
  // Adds the marked range as a candidate with the thumbnail of its first
  // frame. While the converter makes it, events are processed: the track bar
  // is disabled and a second click does nothing.
  void pngBtnMovCutClick();
  // After the window moved, a still picture is drawn again.
  void WMMove();

  // Cut candidates (below). Picture i of ImageListTargetMov is candidate i's
  // thumbnail; LVTargetMov shows both.
  void RefreshTargetMovList();
  // Tag 1 moves the selected candidate to the left, any other to the right.
  void pngBtnTargetMovExchange(int tag);
  void pngBtnTargetMovDelClick();
  // Plays exactly the selected candidate's range in the preview.
  void pngBtnPlayTargetMovClick();
  void LVTargetMovDblClick();

  // The keys users of cut tools expect: Space plays or stops the preview
  // (when no list or button takes it), I and O set the start and end marks
  // as their buttons do; Return on a source row loads it, on a candidate
  // plays it.
  void ConnectKeys();

  // Saving: each asks for the output settings, then runs the job, which the
  // progress window shows. The dialog and the window are made at start
  // and given here.
  void AttachSaveWindows(TFormConfig& formConfig, TFormStatus& formStatus);
  void pngBtnIndividuallySaveClick();
  void pngBtnJointSaveClick();

  QGroupBox* GBSorceMov = nullptr;
  platform::PictureButton* btnAddSorceMov = nullptr;
  platform::PictureButton* btnDelSorceMov = nullptr;
  platform::PictureButton* pngBtnLoadMov2Preview = nullptr;
  QTableWidget* LVSorceMov = nullptr;

  QGroupBox* GBPreviewArea = nullptr;
  // The preview's picture is drawn here; the player hands it over.
  platform::VideoView* PanelMovPreview = nullptr;
  platform::TrackBar* TrackBarPreview = nullptr;
  QLabel* lblMovTime = nullptr;
  platform::PictureButton* pngBtnPlayCutZone = nullptr;
  platform::PictureButton* pngBtnPreviewPlay = nullptr;
  platform::PictureButton* pngBtnPreviewStop = nullptr;
  platform::PictureButton* pngBtnPreviewBack = nullptr;
  platform::PictureButton* pngBtnPreviewStep = nullptr;
  platform::PictureButton* pngBtnMarkStartPos = nullptr;
  platform::PictureButton* pngBtnMarkEndPos = nullptr;
  platform::PictureButton* pngBtnMoveStartPos = nullptr;
  platform::PictureButton* pngBtnMoveEndPos = nullptr;
  platform::PictureButton* pngBtnMovCut = nullptr;

  QGroupBox* GBTargetMov = nullptr;
  platform::PictureButton* pngBtnTargetMovLeft = nullptr;
  platform::PictureButton* pngBtnTargetMovRight = nullptr;
  platform::PictureButton* pngBtnTargetMovDel = nullptr;
  platform::PictureButton* pngBtnPlayTargetMov = nullptr;
  QScrollArea* ScrollBoxTargetMov = nullptr;
  QListWidget* LVTargetMov = nullptr;
  platform::PictureButton* pngBtnJointSave = nullptr;
  platform::PictureButton* pngBtnIndividuallySave = nullptr;

  // The source videos; LVSorceMov shows one row per path.
  TZoSorceMovList SorceMovList;
  TZoJointMovInfoManager JointMovInfoManager;
  // Picture i is candidate i's thumbnail.
  QList<QImage> ImageListTargetMov;
  std::unique_ptr<TzoMovieUtility> MovieUtility;
  std::unique_ptr<TZoMediaPlayer> MediaPlayerPreview;
  TZoJointJob JointJob;
  QTimer* TimerUpdatePreviewTime = nullptr;
  QTimer* TimerPlayCutZone = nullptr;

  QString WorkDir;
  QString DesktopDir;
  // The cut marks in milliseconds (0: not set); the track bar's selection
  // shows them in whole seconds.
  int CutStartPos = 0;
  int CutEndPos = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  // Refused, with a message, while a save job runs.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildSourceGroup();
  void BuildPreviewGroup();
  void BuildTargetGroup();
  void FormCreate();
  void PrepareFolders();
  // The application-wide hook: routes files dropped on the source list to
  // DropFiles and lets every other event pass.
  bool AppMessage(QObject* watched, QEvent* event);
  // Return in the source list loads the row; in the candidates it plays one.
  bool ListKeyFilter(QObject* watched, QEvent* event);
  // Writes LVSorceMov's rows from SorceMovList.
  void RefreshSorceMovList();
  // Sets both marks and the track bar's selection that shows them.
  void SetCutMarks(int startPos, int endPos);
  // Marks at 0, the thumb at 0, the track bar enabled or not.
  void ResetPreviewMarks(bool trackBarEnabled);
  // Opens `path` in the preview, stopped at its start, with fresh marks and
  // the track bar set up for it; throws when it cannot be shown.
  void OpenPreviewMov(const QString& path);
  // Shows the message asking for a video unless one is loaded.
  bool VideoLoaded();
  // The track bar's thumb and the time label at the player's position.
  void ShowPreviewPosition();
  int SelectedSorceMovRow() const;
  int SelectedTargetMov() const;
  // Each changes a candidate and its thumbnail together; the strip is
  // refreshed by the caller.
  void AddTargetMov(const QString& fileName, int startPos, int endPos, const QImage& thumbnail);
  void MoveTargetMov(int from, int to);
  void DeleteTargetMov(int index);
  void Notice(const QString& text);
  // Runs the job for the settings just written; an error that escapes it
  // ends the job in the progress window.
  void RunSaveJob();
  void StopPreviewForSave();
  // Connects a button to a handler that runs guarded.
  void OnClick(platform::PictureButton* button, void (TFormMain::*handler)());

  platform::Prompts& prompts_;
  // Made at start and given by AttachSaveWindows.
  TFormConfig* FormConfig = nullptr;
  TFormStatus* FormStatus = nullptr;
  // True while a mouse button pressed on the track bar is held.
  bool trackBarCaptured_ = false;
  // True while the converter makes a candidate's thumbnail.
  bool thumbnailInMaking_ = false;
};

}  // namespace cliploom
