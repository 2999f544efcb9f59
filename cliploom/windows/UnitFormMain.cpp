/*
 * Builds the main window in code from three groups: the source list, the preview with its player
 * and cut marks, and the strip of cut candidates with the save buttons. Every handler is connected
 * through platform guards given the window's prompts. The window filters the whole application's
 * events to catch track bar presses, list keys and files dropped on the source list. Loading a
 * source opens it in the preview player. This resets the cut marks, fits the picture to the panel,
 * sizes the track bar to the length and starts the time update timer.
 */
#include "cliploom/windows/UnitFormMain.h"

#include "common/PathNames.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

#include "cliploom/core/MovTime.h"
#include "cliploom/core/PreviewFit.h"
#include "cliploom/core/WorkFolder.h"
#include "platform/media/MediaDevice.h"
#include "platform/prompts/Prompts.h"
#include "platform/system/ShellFolders.h"
#include "platform/ui/DoubleClick.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FileDrops.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ReportView.h"
#include "platform/ui/TrackBar.h"
#include "platform/ui/VideoView.h"
#include "platform/ui/WindowStyle.h"

namespace cliploom {
namespace {

using platform::PictureButton;
using Glyph = PictureButton::Glyph;
using Placement = PictureButton::Placement;

const QString kApplicationTitle = QStringLiteral("ClipLoom");
const QString kOpenDialogFilter =
    QStringLiteral("動画ファイル(*.mpg,*.mpeg,*.wmv,*.avi)|*.mpg;*.mpeg;*.wmv;*.avi;");
// Both timers, the time display update and the cut zone playback, tick at this interval.
constexpr int kTimerIntervalMs = 200;

QGroupBox* MakeGroup(QWidget* parent, const QString& caption, QRect geometry) {
  auto* group = new QGroupBox(caption, parent);
  group->setGeometry(geometry);
  return group;
}

}  // namespace

TFormMain::TFormMain(platform::Prompts& prompts, std::unique_ptr<platform::MediaDevice> device,
                     QWidget* parent)
    : QWidget(parent), prompts_(prompts) {
  setWindowTitle(kApplicationTitle);
  platform::MakeFixedWindow(*this, QSize(712, 646));
  // Captions sit in the top band of each group, so that they never overlap
  // the controls placed 13 pixels down.
  setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
      " left: 6px; top: -3px; padding: 0 2px; }"));
  // The groups are built before the player, since SetDisplay needs PanelMovPreview to exist.
  BuildSourceGroup();
  BuildPreviewGroup();
  BuildTargetGroup();

  MediaPlayerPreview = std::make_unique<TZoMediaPlayer>(std::move(device));
  // With the MPEG device type, Open never switches the time format to TMSF.
  MediaPlayerPreview->SetDeviceType(dtMpegVideo);
  MediaPlayerPreview->SetDisplay(PanelMovPreview);

  TimerUpdatePreviewTime = new QTimer(this);
  TimerUpdatePreviewTime->setInterval(kTimerIntervalMs);
  platform::ConnectGuarded(prompts_, TimerUpdatePreviewTime, &QTimer::timeout, this,
                           &TFormMain::TimerUpdatePreviewTimeTimer);
  TimerPlayCutZone = new QTimer(this);
  TimerPlayCutZone->setInterval(kTimerIntervalMs);
  platform::ConnectGuarded(prompts_, TimerPlayCutZone, &QTimer::timeout, this,
                           &TFormMain::TimerPlayCutZoneTimer);

  // FormCreate runs last: it installs the application-wide event filter, and the filter's handler
  // reads the controls built above.
  ConnectKeys();
  FormCreate();
}

TFormMain::~TFormMain() = default;

void TFormMain::BuildSourceGroup() {
  GBSorceMov = MakeGroup(this, QStringLiteral("変換元動画リスト"), QRect(5, 4, 353, 408));
  btnAddSorceMov = new PictureButton(QStringLiteral("追加"), Glyph::Film, Placement::Above,
                                     QRect(4, 13, 99, 44), GBSorceMov);
  btnDelSorceMov = new PictureButton(QStringLiteral("削除"), Glyph::Film, Placement::Above,
                                     QRect(107, 13, 99, 44), GBSorceMov);
  pngBtnLoadMov2Preview =
      new PictureButton(QStringLiteral("変換元の動画を\nプレビューに読み込む"), Glyph::ArrowRight,
                        Placement::Left, QRect(210, 13, 140, 44), GBSorceMov);

  // Two columns, the file name and the full path. The view is single-selection, so
  // SelectedSorceMovRow finds at most one row.
  LVSorceMov = new QTableWidget(0, 2, GBSorceMov);
  LVSorceMov->setGeometry(4, 59, 344, 344);
  LVSorceMov->setHorizontalHeaderLabels(
      {QStringLiteral("ファイル名"), QStringLiteral("ファイルパス")});
  LVSorceMov->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  LVSorceMov->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  platform::MakeReportView(*LVSorceMov, QAbstractItemView::SingleSelection);

  OnClick(btnAddSorceMov, &TFormMain::btnAddSorceMovClick);
  OnClick(btnDelSorceMov, &TFormMain::btnDelSorceMovClick);
  // The load button and a double-click on the list share one handler.
  OnClick(pngBtnLoadMov2Preview, &TFormMain::LVSorceMovDblClick);
  platform::OnDoubleClick(*LVSorceMov,
                          platform::Guarded(prompts_, this, &TFormMain::LVSorceMovDblClick));
}

void TFormMain::BuildPreviewGroup() {
  GBPreviewArea = MakeGroup(this, QStringLiteral("プレビュー"), QRect(362, 4, 344, 408));

  PanelMovPreview = new platform::VideoView(GBPreviewArea);
  PanelMovPreview->setGeometry(12, 14, 320, 240);

  TrackBarPreview = new platform::TrackBar(GBPreviewArea);
  TrackBarPreview->setGeometry(9, 256, 273, 25);
  // Until a video opens, the track bar has a placeholder range of 0 to 100 and is disabled;
  // SetupTrackBar replaces the range.
  TrackBarPreview->setRange(0, 100);
  TrackBarPreview->setPageStep(30);
  TrackBarPreview->setTickInterval(10);
  TrackBarPreview->setTickPosition(QSlider::TicksBelow);
  TrackBarPreview->setEnabled(false);

  lblMovTime = new QLabel(QStringLiteral("00:00:00"), GBPreviewArea);
  // 48 pixels: at 40 the first digit of "00:00:00" was cut off.
  lblMovTime->setGeometry(282, 261, 48, 12);
  lblMovTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  pngBtnPlayCutZone = new PictureButton(QStringLiteral("切り取り位置再生"), Glyph::Play,
                                        Placement::Above, QRect(5, 283, 122, 47), GBPreviewArea);
  pngBtnPreviewPlay = new PictureButton(QStringLiteral("再生"), Glyph::Play, Placement::Above,
                                        QRect(128, 283, 52, 47), GBPreviewArea);
  pngBtnPreviewStop = new PictureButton(QStringLiteral("停止"), Glyph::Square, Placement::Above,
                                        QRect(181, 283, 52, 47), GBPreviewArea);
  pngBtnPreviewBack = new PictureButton(QStringLiteral("戻る"), Glyph::Back, Placement::Above,
                                        QRect(234, 283, 52, 47), GBPreviewArea);
  pngBtnPreviewStep = new PictureButton(QStringLiteral("進む"), Glyph::Step, Placement::Above,
                                        QRect(287, 283, 53, 47), GBPreviewArea);
  pngBtnMarkStartPos = new PictureButton(QStringLiteral("切り取り開始位置"), Glyph::Scissors,
                                         Placement::Left, QRect(5, 331, 87, 41), GBPreviewArea);
  pngBtnMarkEndPos = new PictureButton(QStringLiteral("切り取り終了位置"), Glyph::Scissors,
                                       Placement::Left, QRect(92, 331, 88, 41), GBPreviewArea);
  pngBtnMoveStartPos = new PictureButton(QStringLiteral("開始位置に移動"), Glyph::ArrowLeft,
                                         Placement::Left, QRect(182, 331, 79, 41), GBPreviewArea);
  pngBtnMoveEndPos = new PictureButton(QStringLiteral("終了位置に移動"), Glyph::ArrowRight,
                                       Placement::Left, QRect(261, 331, 79, 41), GBPreviewArea);
  pngBtnMovCut = new PictureButton(QStringLiteral("切り取り・結合候補に追加"), Glyph::ArrowDown,
                                   Placement::Left, QRect(5, 373, 222, 32), GBPreviewArea);

  platform::ConnectGuarded(prompts_, TrackBarPreview, &QSlider::valueChanged, this,
                           &TFormMain::TrackBarPreviewChange);
  OnClick(pngBtnPlayCutZone, &TFormMain::pngBtnPlayCutZoneClick);
  OnClick(pngBtnPreviewPlay, &TFormMain::pngBtnPreviewPlayClick);
  OnClick(pngBtnPreviewStop, &TFormMain::pngBtnPreviewStopClick);
  OnClick(pngBtnPreviewBack, &TFormMain::pngBtnPreviewBackClick);
  OnClick(pngBtnPreviewStep, &TFormMain::pngBtnPreviewStepClick);
  OnClick(pngBtnMarkStartPos, &TFormMain::pngBtnMarkStartPosClick);
  OnClick(pngBtnMarkEndPos, &TFormMain::pngBtnMarkEndPosClick);
  OnClick(pngBtnMoveStartPos, &TFormMain::pngBtnMoveStartPosClick);
  OnClick(pngBtnMoveEndPos, &TFormMain::pngBtnMoveEndPosClick);
  OnClick(pngBtnMovCut, &TFormMain::pngBtnMovCutClick);
}

void TFormMain::BuildTargetGroup() {
  GBTargetMov = MakeGroup(this, QStringLiteral("切り取り・結合候補"), QRect(5, 416, 700, 226));
  pngBtnTargetMovLeft = new PictureButton(QStringLiteral("左に移動"), Glyph::ArrowLeft,
                                          Placement::Left, QRect(8, 13, 96, 32), GBTargetMov);
  // The Tag is the argument passed to pngBtnTargetMovExchange: 1 for this button and 2 for the
  // right one.
  pngBtnTargetMovLeft->setProperty("Tag", 1);
  pngBtnTargetMovRight = new PictureButton(QStringLiteral("右に移動"), Glyph::ArrowRight,
                                           Placement::Left, QRect(108, 13, 96, 32), GBTargetMov);
  pngBtnTargetMovRight->setProperty("Tag", 2);
  pngBtnTargetMovDel = new PictureButton(QStringLiteral("リストから削除"), Glyph::Cross,
                                         Placement::Left, QRect(208, 13, 140, 32), GBTargetMov);
  pngBtnPlayTargetMov = new PictureButton(QStringLiteral("選択した動画を再生"), Glyph::Play,
                                          Placement::Left, QRect(421, 13, 174, 31), GBTargetMov);

  ScrollBoxTargetMov = new QScrollArea(GBTargetMov);
  ScrollBoxTargetMov->setGeometry(8, 47, 585, 172);
  ScrollBoxTargetMov->setBackgroundRole(QPalette::Base);
  // Tab goes to the list inside, not to the box around it.
  ScrollBoxTargetMov->setFocusPolicy(Qt::NoFocus);
  // Created without a parent; setWidget below makes the scroll box its owner.
  LVTargetMov = new QListWidget;
  LVTargetMov->setViewMode(QListView::IconMode);
  LVTargetMov->setFrameShape(QFrame::NoFrame);
  LVTargetMov->setIconSize(kThumbnailSize);
  // Each item takes one cell, wide enough for its time line; the strip is
  // made wide enough for all cells in one row (RefreshTargetMovList), and
  // the scroll box around it scrolls.
  const QFontMetrics metrics(LVTargetMov->font());
  // The cell width is the larger of the thumbnail width plus 16 and the widest time line plus 12.
  // The height fits the thumbnail and two text lines.
  LVTargetMov->setGridSize(
      QSize(std::max(kThumbnailSize.width() + 16,
                     metrics.horizontalAdvance(QStringLiteral("[00:00:00-00:00:00]")) + 12),
            kThumbnailSize.height() + 2 * metrics.lineSpacing() + 16));
  LVTargetMov->setFlow(QListView::LeftToRight);
  // No wrapping keeps every candidate in one row, so the strip's width, not the view's own scroll
  // bars, decides what shows.
  LVTargetMov->setWrapping(false);
  LVTargetMov->setWordWrap(true);
  LVTargetMov->setTextElideMode(Qt::ElideMiddle);
  LVTargetMov->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LVTargetMov->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LVTargetMov->setMovement(QListView::Static);
  LVTargetMov->setDragEnabled(false);
  LVTargetMov->setAcceptDrops(false);
  LVTargetMov->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LVTargetMov->setSelectionMode(QAbstractItemView::SingleSelection);
  LVTargetMov->resize(581, 138);
  platform::KeepSelectionVisible(*LVTargetMov);
  ScrollBoxTargetMov->setWidget(LVTargetMov);

  pngBtnJointSave = new PictureButton(QStringLiteral("結合して\n保存する"), Glyph::Save,
                                      Placement::Above, QRect(599, 47, 95, 78), GBTargetMov);
  pngBtnIndividuallySave =
      new PictureButton(QStringLiteral("それぞれ\n保存する"), Glyph::Save, Placement::Above,
                        QRect(599, 132, 95, 89), GBTargetMov);

  for (PictureButton* button : {pngBtnTargetMovLeft, pngBtnTargetMovRight}) {
    // The button pointer is captured so that its Tag is read at click time.
    connect(button, &PictureButton::clicked, this, [this, button] {
      platform::RunGuarded(prompts_,
                           [&] { pngBtnTargetMovExchange(button->property("Tag").toInt()); });
    });
  }
  OnClick(pngBtnTargetMovDel, &TFormMain::pngBtnTargetMovDelClick);
  OnClick(pngBtnPlayTargetMov, &TFormMain::pngBtnPlayTargetMovClick);
  platform::OnDoubleClick(*LVTargetMov,
                          platform::Guarded(prompts_, this, &TFormMain::LVTargetMovDblClick));
}

void TFormMain::FormCreate() {
  // An application-wide filter: eventFilter sees the events of every object, not only this
  // window's, so it catches those of the track bar, the lists and the drop target.
  qApp->installEventFilter(this);
  PrepareFolders();
  // The extractor writes its work file into WorkDir, so PrepareFolders must run first.
  MovieUtility = std::make_unique<TzoMovieUtility>(QStringLiteral("lib/ffmpeg"), WorkDir);
  // A converter that cannot be started, whichever job ran it, is reported
  // here and nowhere else.
  platform::ConverterJob* const jobs[] = {MovieUtility.get(), &JointJob};
  for (platform::ConverterJob* job : jobs) {
    connect(job, &platform::ConverterJob::StartFailed, this,
            [this](const QString& message) { platform::ReportError(prompts_, message); });
  }
  // Only the source list takes dropped files.
  LVSorceMov->setAcceptDrops(true);
}

void TFormMain::PrepareFolders() {
  // The work folder is prepared under the user cache folder, and the returned path becomes the
  // extractor's WorkDir.
  WorkDir = PrepareWorkFolder(platform::UserCacheFolder());
  DesktopDir = platform::DesktopFolder();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  // Qt has no mouse capture to ask about: note presses and releases on the
  // track bar instead.
  if (watched == TrackBarPreview) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        trackBarCaptured_ = true;
        break;
      case QEvent::MouseButtonRelease:
        trackBarCaptured_ = false;
        // The flag is cleared before TrackBarMouseUp runs, so that handler sees the bar as
        // released.
        platform::RunGuarded(prompts_, [this] { TrackBarMouseUp(); });
        break;
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        platform::RunGuarded(prompts_, [this, key] { TrackBarPreviewKeyDown(key); });
        break;  // the track bar still takes the key
      }
      default:
        break;
    }
  }
  // List keys are checked first and may consume the event; otherwise the drop handler decides.
  if (ListKeyFilter(watched, event)) return true;
  return AppMessage(watched, event);
}

void TFormMain::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  platform::RunGuarded(prompts_, [this] { WMMove(); });
}

bool TFormMain::AppMessage(QObject* watched, QEvent* event) {
  // Drops are taken only on the source list's viewport, the widget of the item view that receives
  // them.
  if (watched != LVSorceMov->viewport()) return false;
  return platform::HandleFileDrop(this, event, true, [this](const QList<QUrl>& urls) {
    platform::RunGuarded(prompts_, [&] { DropFiles(platform::DroppedNames(urls)); });
  });
}

void TFormMain::OnClick(PictureButton* button, void (TFormMain::*handler)()) {
  platform::ConnectGuarded(prompts_, button, &PictureButton::clicked, this, handler);
}

void TFormMain::Notice(const QString& text) {
  // Every notice carries the program title and no icon.
  prompts_.ShowMessage(text, kApplicationTitle, platform::PromptIcon::None);
}

void TFormMain::AddSorceMov(const QString& path) {
  SorceMovList.Add(path);
  RefreshSorceMovList();
}

void TFormMain::RefreshSorceMovList() {
  // The rows are rewritten in place, never cleared, so that the selection
  // stays where the user left it: an added video leaves it alone, and after
  // a delete it rests on the row that took the deleted one's place (the
  // view moves it up a row when the last row goes).
  LVSorceMov->setRowCount(SorceMovList.Count());
  for (int row = 0; row < SorceMovList.Count(); ++row) {
    const QString path = SorceMovList.Get(row);
    LVSorceMov->setItem(row, 0, new QTableWidgetItem(common::FileNamePart(path)));
    LVSorceMov->setItem(row, 1, new QTableWidgetItem(path));
  }
}

void TFormMain::btnAddSorceMovClick() {
  // The open dialog starts in the desktop folder; a cancelled dialog adds nothing.
  const std::optional<QString> file = prompts_.OpenFile(kOpenDialogFilter, DesktopDir, QString());
  if (file) AddSorceMov(*file);
}

void TFormMain::DropFiles(const QStringList& names) {
  // One drop shows at most one notice. For three files of which two are refused, the accepted one
  // is added and one notice appears.
  bool warned = false;
  for (const QString& name : names) {
    if (common::IsAcceptedDropName(name)) {
      AddSorceMov(name);
    } else if (!warned) {
      Notice(QStringLiteral("「AVI、WMV、MPG」以外のファイルには対応しておりません"));
      warned = true;
    }
  }
}

int TFormMain::SelectedSorceMovRow() const {
  const QModelIndexList rows = LVSorceMov->selectionModel()->selectedRows();
  // -1 means no row is selected; callers show a notice and return on it.
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TFormMain::btnDelSorceMovClick() {
  const int row = SelectedSorceMovRow();
  if (row < 0) {
    Notice(QStringLiteral("変換元動画リストから削除する動画を選択してください"));
    return;
  }
  // The path leaves the list only after the user confirms.
  if (prompts_.AskYesNo(QStringLiteral("選択した動画をリストから削除しますか？"),
                        QStringLiteral("確認"), platform::PromptIcon::None)) {
    SorceMovList.Delete(row);
    RefreshSorceMovList();
  }
}

void TFormMain::LVSorceMovDblClick() { LoadSelectedSorceMov(); }

void TFormMain::LoadSelectedSorceMov() {
  const int row = SelectedSorceMovRow();
  if (row < 0) {
    Notice(QStringLiteral("変換元の動画を選択してください"));
    return;
  }
  // The row index matches SorceMovList because the table is rebuilt from it row by row.
  LoadPreviewMov(SorceMovList.Get(row));
}

void TFormMain::SetCutMarks(int startPos, int endPos) {
  CutStartPos = startPos;
  CutEndPos = endPos;
  // The marks stay in milliseconds while the bar gets whole seconds, truncated: 65432 ms marks 65.
  TrackBarPreview->SetSelStart(startPos / 1000);
  TrackBarPreview->SetSelEnd(endPos / 1000);
}

void TFormMain::ResetPreviewMarks(bool trackBarEnabled) {
  SetCutMarks(0, 0);
  // setValue raises valueChanged when the value changes, which runs TrackBarPreviewChange.
  TrackBarPreview->setValue(0);
  TrackBarPreview->setEnabled(trackBarEnabled);
}

void TFormMain::OpenPreviewMov(const QString& path) {
  // The marks are cleared and the bar enabled before the open; when the open fails,
  // LoadPreviewMov's catch undoes both.
  ResetPreviewMarks(true);
  MediaPlayerPreview->SetFileName(path);
  // Open closes any earlier video and throws EMCIDeviceError when the file cannot be opened. The
  // steps after it then do not run, so this call does not start the timer.
  MediaPlayerPreview->Open();
  // Set after Open, so the length and positions read below are in milliseconds.
  MediaPlayerPreview->SetTimeFormat(tfMilliseconds);
  // Fitting needs the open video's destination, which DisplayRect reports only after Open.
  FitPreviewRect();
  SetupTrackBar();
  TimerUpdatePreviewTime->start();
}

void TFormMain::LoadPreviewMov(const QString& path) {
  try {
    OpenPreviewMov(path);
    // Playback starts at once; a throw from Play lands in the same catch.
    MediaPlayerPreview->Play();
  } catch (...) {
    Notice(QStringLiteral("ファイルが破損しているかその他の原因のため開くことができません"));
    ResetPreviewMarks(false);
    MediaPlayerPreview->SetFileName(QString());
    MediaPlayerPreview->Close();
    // Set again because a failed attach inside Open makes the player forget the panel; the next
    // Open then attaches it again.
    MediaPlayerPreview->SetDisplay(PanelMovPreview);
  }
}

void TFormMain::FitPreviewRect() {
  // FittedPreviewRect works from the current picture rectangle and the panel size; SetDisplayRect
  // ignores the result when the file has no video.
  MediaPlayerPreview->SetDisplayRect(
      FittedPreviewRect(MediaPlayerPreview->DisplayRect(), PanelMovPreview->size()));
}

void TFormMain::SetupTrackBar() {
  // Length throws when nothing is open, so this runs only after a successful Open.
  const TrackBarRange range = TrackBarRangeFor(MediaPlayerPreview->Length());
  TrackBarPreview->setMinimum(range.min);
  TrackBarPreview->setMaximum(range.max);
  TrackBarPreview->setTickInterval(range.frequency);
  TrackBarPreview->setPageStep(range.pageSize);
}

}  // namespace cliploom
