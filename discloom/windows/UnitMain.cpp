/*
 * Builds the main window's controls at fixed positions and connects the buttons and the run's
 * signals to the handlers. It keeps the list view a copy of ConvertList: every handler that
 * changes the queue, and every QueueChanged from the run, ends in RefreshFileList, which rebuilds
 * all rows. Files come in three ways: the file dialog, the chapter picker, and drops on the list
 * view's viewport, which the event filter passes to AppMessage. While ConvertRun is converting,
 * SetConverting disables every control except cancel and refuses drops, and the window refuses to
 * close.
 */
#include "discloom/windows/UnitMain.h"

#include "common/PathNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "common/SelectFolder.h"
#include "discloom/core/DiscSource.h"
#include "discloom/windows/Captions.h"
#include "discloom/windows/UnitSelectDVD.h"
#include "platform/prompts/Prompts.h"
#include "platform/system/DriveSpace.h"
#include "platform/system/ShellFolders.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FileDrops.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ReportView.h"
#include "platform/ui/WindowStyle.h"

namespace discloom {
namespace {

using platform::PictureButton;
using Glyph = PictureButton::Glyph;
using Placement = PictureButton::Placement;

// Caption of the yes/no box that confirms a removal; information boxes use kInformation from
// Captions.h.
const QString kQuestion = QStringLiteral("確認");

// The name column's starting width is also its floor: the sectionResized handler pushes the column
// back to this width whenever it is narrowed below it.
constexpr int kNameColumnWidth = 160;
constexpr int kStateColumnWidth = 70;

// The flags leave out Qt::ItemIsEditable, so a double click never opens an editor; the table owns
// the cell once setItem takes it.
QTableWidgetItem* ReadOnlyCell(const QString& text) {
  auto* cell = new QTableWidgetItem(text);
  cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return cell;
}

// The end of a row's name that must show whole: a title's number and length.
constexpr int kTitleTextRole = Qt::UserRole;

// Draws a title's name with its disc's name shortened where the column is too
// narrow for both, never the title: "HOLIDA… タイトル 1 (0:08)".
class TitleNameDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // Only a cell whose text ends with its title text is changed, and only when the whole text is
  // wider than the cell minus a margin on each side. The disc part is then elided to fit the room
  // the title leaves. For example, with 150 pixels of room and a title 60 pixels wide, the disc
  // name gets 90 pixels and the title follows whole.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QString title = index.data(kTitleTextRole).toString();
    // Files of their own, and disc items with no title number, carry no title text and are drawn
    // as usual.
    if (title.isEmpty() || !option->text.endsWith(title)) return;
    const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
    const int margin =
        style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
    const int width = option->rect.width() - 2 * margin;
    const QFontMetrics& metrics = option->fontMetrics;
    if (metrics.horizontalAdvance(option->text) <= width) return;
    // The stored title text begins with a space, so the disc part cut here has no trailing space,
    // and the space stays between the ellipsis and the title.
    const QString disc = option->text.chopped(title.size());
    option->text =
        metrics.elidedText(disc, Qt::ElideRight, width - metrics.horizontalAdvance(title)) + title;
  }
};

}  // namespace

// The order matters: the controls must exist before ConnectHandlers wires them, and FormCreate
// then applies the idle look to them.
TFormMain::TFormMain(platform::Prompts& prompts, QWidget* parent)
    : QWidget(parent), prompts_(prompts) {
  setWindowTitle(QStringLiteral("DiscLoom"));
  platform::MakeFixedWindow(*this, QSize(386, 303));
  CreateControls();
  ConnectHandlers();
  FormCreate();
}

void TFormMain::CreateControls() {
  // Every control sits at an absolute pixel position inside the fixed 386 by 303 window, with no
  // layout, so moving one means checking its neighbours by hand.
  PngBtnAddFile = new PictureButton(QStringLiteral("ファイル追加"), Glyph::Film, Placement::Above,
                                    QRect(11, 10, 83, 79), this);
  PngBtnAddDVD = new PictureButton(QStringLiteral("DVDから変換"), Glyph::Disc, Placement::Above,
                                   QRect(11, 92, 83, 79), this);
  PngBtnListDelete = new PictureButton(QStringLiteral("選択削除"), Glyph::None, Placement::TextOnly,
                                       QRect(11, 173, 83, 33), this);

  // Two columns, the source's caption and its state; the rows are rebuilt from the queue, never
  // edited in place.
  ListViewConvertFile = new QTableWidget(0, 2, this);
  ListViewConvertFile->setGeometry(110, 9, 262, 190);
  ListViewConvertFile->setHorizontalHeaderLabels(
      {QStringLiteral("ファイル名"), QStringLiteral("状態")});
  platform::MakeReportView(*ListViewConvertFile, QAbstractItemView::ExtendedSelection);
  // Only the name column needs the eliding delegate; the table, as its parent, deletes it.
  ListViewConvertFile->setItemDelegateForColumn(0, new TitleNameDelegate(ListViewConvertFile));
  QHeaderView* header = ListViewConvertFile->horizontalHeader();
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  // This minimum applies to the name column as well, but the handler below holds that column at
  // its own larger floor.
  header->setMinimumSectionSize(kStateColumnWidth);
  header->resizeSection(0, kNameColumnWidth);
  header->resizeSection(1, kStateColumnWidth);
  header->setSectionResizeMode(1, QHeaderView::Fixed);
  // Resizing inside the handler emits sectionResized again, but then the size equals
  // kNameColumnWidth and nothing further happens.
  connect(header, &QHeaderView::sectionResized, this, [header](int index, int, int size) {
    if (index == 0 && size < kNameColumnWidth) header->resizeSection(0, kNameColumnWidth);
  });
  // Drag-and-drop events arrive at the viewport, not at the table, so the filter is installed
  // there.
  ListViewConvertFile->viewport()->installEventFilter(this);

  EditSaveDir = new QLineEdit(this);
  EditSaveDir->setGeometry(11, 209, 299, 20);
  EditSaveDir->setReadOnly(true);
  EditSaveDir->setFocusPolicy(Qt::NoFocus);
  QPalette editPalette = EditSaveDir->palette();
  // The folder changes only through the select button; the button colour in the base makes the
  // field look read-only.
  editPalette.setColor(QPalette::Base, editPalette.color(QPalette::Button));
  EditSaveDir->setPalette(editPalette);

  PngBtnSelectDir = new PictureButton(QStringLiteral("選択"), Glyph::Folder, Placement::Left,
                                      QRect(313, 205, 61, 29), this);

  CBOpenDir = new QCheckBox(QStringLiteral("変換後に保存先を開く"), this);
  CBOpenDir->setGeometry(11, 233, 140, 17);

  LblSituation = new QLabel(this);
  LblSituation->setGeometry(12, 253, 233, 12);

  PngBtnConvertMovie = new PictureButton(QStringLiteral("動画変換"), Glyph::Convert,
                                         Placement::Left, QRect(252, 241, 123, 56), this);
  PngBtnConvertCancel = new PictureButton(QStringLiteral("変換を中止する"), Glyph::Stop,
                                          Placement::Left, QRect(132, 271, 114, 25), this);
}

void TFormMain::ConnectHandlers() {
  // Each of the six buttons is wired the same way, through ConnectGuarded with the window's
  // prompts.
  const auto onClick = [this](PictureButton* button, void (TFormMain::*handler)()) {
    platform::ConnectGuarded(prompts_, button, &QAbstractButton::clicked, this, handler);
  };
  onClick(PngBtnAddFile, &TFormMain::PngBtnAddFileClick);
  onClick(PngBtnListDelete, &TFormMain::PngBtnListDeleteClick);
  onClick(PngBtnSelectDir, &TFormMain::PngBtnSelectDirClick);
  onClick(PngBtnConvertMovie, &TFormMain::BtnConvertClick);
  onClick(PngBtnConvertCancel, &TFormMain::PngBtnConvertCancelClick);
  onClick(PngBtnAddDVD, &TFormMain::PngBtnAddDVDClick);

  // The run emits ConvertingChanged only when IsConverting() flips, so the look switches once at a
  // run's start and once at its end.
  connect(&ConvertRun, &TZoConvertRun::ConvertingChanged, this, &TFormMain::SetConverting);
  platform::ConnectGuarded(prompts_, &ConvertRun, &TZoConvertRun::QueueChanged, this,
                           &TFormMain::RefreshFileList);
  platform::ConnectGuarded(prompts_, &ConvertRun, &TZoConvertRun::SituationChanged, this,
                           &TFormMain::ShowSituation);
  connect(&ConvertRun, &TZoConvertRun::StartFailed, this,
          [this](const QString& message) { platform::ReportError(prompts_, message); });
  // Finished arrives while the run still counts as converting, so the controls stay disabled while
  // ConvertFinished tells the user.
  connect(&ConvertRun, &TZoConvertRun::Finished, this, [this](bool openSaveDir, int failed) {
    platform::RunGuarded(prompts_, [&] { ConvertFinished(openSaveDir, failed); });
  });
  connect(&ConvertRun, &TZoConvertRun::SaveFolderRefused, this, [this](const QString& folder) {
    platform::RunGuarded(prompts_, [&] { SaveFolderRefused(folder); });
  });
  // By default the folder goes to folderOpener_, whose Failed signal, connected below, shows which
  // folder could not be opened.
  OpenFolder = [this](const QString& folder) { folderOpener_.Open(folder); };
  connect(&folderOpener_, &platform::FolderOpener::Failed, this, [this](const QString& folder) {
    platform::RunGuarded(prompts_, [&] {
      prompts_.ShowMessage(platform::FolderNotOpenedText(folder), kInformation,
                           platform::PromptIcon::None);
    });
  });
}

void TFormMain::FormCreate() {
  // The drop hook (AppMessage) is the event filter installed on the list
  // view's viewport in CreateControls; ConvertList exists with the window.
  GetSpecialFolders();
  // GetSpecialFolders must run first: the save folder starts as the desktop, with its trailing
  // delimiter.
  EditSaveDir->setText(DesktopDir);
  // Beside the VOB files, a disc's image and the VIDEO_TS.IFO of its folder.
  OpenDialogMovie.Filter = QStringLiteral("動画ファイル・DVD|*.VOB;*.ISO;VIDEO_TS.IFO");
  OpenDialogMovie.InitialDir = MyDocumentsDir;
  // The idle look: cancel is disabled, the other controls are enabled, and drops are accepted.
  SetConverting(false);
}

void TFormMain::GetSpecialFolders() {
  MyDocumentsDir = common::WithTrailingDelimiter(platform::DocumentsFolder());
  DesktopDir = common::WithTrailingDelimiter(platform::DesktopFolder());
}

// The checkbox and the folder button are disabled along with the queue buttons, so nothing the run
// was started with changes under it.
void TFormMain::SetConverting(bool converting) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{PngBtnAddFile, PngBtnAddDVD, PngBtnListDelete,
                                       PngBtnConvertMovie, PngBtnSelectDir, CBOpenDir}) {
    control->setEnabled(!converting);
  }
  PngBtnConvertCancel->setEnabled(converting);
  ListViewConvertFile->viewport()->setAcceptDrops(!converting);
}

// It is static, so the chapter picker can take it as a plain function pointer.
bool TFormMain::IsDriveReady(const QString& root) { return platform::CanQueryDriveSize(root); }

// Only ConvertRun.IsConverting() decides; it stays true through Stopping and Cancelling, so a
// close during a cancel is refused too.
void TFormMain::FormCloseQuery(bool& canClose) {
  canClose = !ConvertRun.IsConverting();
  if (!canClose) {
    prompts_.ShowMessage(
        QStringLiteral("変換中は終了できません。変換を中止してから終了してください。"),
        kInformation, platform::PromptIcon::None);
  }
}

void TFormMain::closeEvent(QCloseEvent* event) {
  // canClose starts true and only the query can turn it false; an ignored event keeps the window
  // open.
  bool canClose = true;
  platform::RunGuarded(prompts_, [&] { FormCloseQuery(canClose); });
  if (canClose) {
    event->accept();
  } else {
    event->ignore();
  }
}

// A cancelled folder picker leaves the save folder as it was; a chosen folder is stored with the
// trailing delimiter that Run expects.
void TFormMain::PngBtnSelectDirClick() {
  QString folder;
  if (common::SelectFolder(prompts_, QStringLiteral("保存先を選択してください"), QString(),
                           folder)) {
    EditSaveDir->setText(common::WithTrailingDelimiter(folder));
  }
}

// One waiting item per path; the caller refreshes the rows.
void TFormMain::AddConvertFile(const QString& path) {
  ConvertList.AddConvertInfo(std::make_unique<ZoConvertInfoObject>(path));
}

void TFormMain::AddDiscTitles(const QString& path) {
  // The language part of the locale name picks the audio track: for the locale name ja_JP, "ja" is
  // passed.
  const QString language = QLocale().name().section(u'_', 0, 0);
  const DiscTitles disc = ListDiscTitles(path, language);
  // Each title becomes its own item with the disc path as its source name; a disc with no titles
  // adds nothing, and its problem text is still shown after the loop.
  for (const DiscSource& title : disc.titles) {
    auto item = std::make_unique<ZoConvertInfoObject>(path);
    item->Disc = title;
    ConvertList.AddConvertInfo(std::move(item));
  }
  if (!disc.problem.isEmpty())
    prompts_.ShowMessage(disc.problem, kInformation, platform::PromptIcon::None);
}

// All rows are dropped and rebuilt, so row i always shows queue item i; PngBtnListDeleteClick
// relies on that to map the selection to indexes.
void TFormMain::RefreshFileList() {
  ListViewConvertFile->setRowCount(0);
  ListViewConvertFile->setRowCount(ConvertList.Count());
  for (int i = 0; i < ConvertList.Count(); ++i) {
    const ZoConvertInfoObject& item = ConvertList.GetConvertInfo(i);
    // A title's name is longer than the column: the whole of it shows when
    // the pointer rests on it.
    QTableWidgetItem* name = ReadOnlyCell(ItemCaption(item));
    name->setToolTip(name->text());
    // Only titles numbered above 0 get the title role, and with it the delegate's eliding of the
    // disc part alone.
    if (item.Disc && item.Disc->title > 0)
      name->setData(kTitleTextRole, QString(u' ' + TitleText(*item.Disc)));
    ListViewConvertFile->setItem(i, 0, name);
    // A failure's reason is longer than the column: the whole text shows
    // when the pointer rests on it.
    QTableWidgetItem* state = ReadOnlyCell(item.GetStateText());
    state->setToolTip(item.GetStateText());
    ListViewConvertFile->setItem(i, 1, state);
  }
}

bool TFormMain::HasFinished() const { return ConvertList.HasFinished(); }

// The queue emits nothing itself, so the rows are refreshed here.
void TFormMain::RemoveFinished() {
  ConvertList.RemoveFinished();
  RefreshFileList();
}

void TFormMain::PngBtnAddFileClick() {
  const std::optional<QString> file =
      prompts_.OpenFile(OpenDialogMovie.Filter, OpenDialogMovie.InitialDir, QString());
  // A cancelled dialog adds nothing; a path that IsDiscPath accepts queues the disc's titles
  // instead of the file itself.
  if (!file) return;
  if (IsDiscPath(*file)) {
    AddDiscTitles(*file);
  } else {
    AddConvertFile(*file);
  }
  RefreshFileList();
}

void TFormMain::PngBtnAddDVDClick() {
  // Nothing is added when the picker is not set yet or was not accepted; the picker itself appends
  // the chosen chapters to the queue.
  if (!FormSelectDVD || FormSelectDVD->exec() != QDialog::Accepted) return;
  FormSelectDVD->AddSelectedChapters(ConvertList);
  RefreshFileList();
}

void TFormMain::PngBtnListDeleteClick() {
  const QModelIndexList selected = ListViewConvertFile->selectionModel()->selectedRows();
  if (selected.isEmpty()) {
    prompts_.ShowMessage(QStringLiteral("変換リストから除外するファイルを選択してください"),
                         kInformation, platform::PromptIcon::None);
    return;
  }
  if (!prompts_.AskYesNo(QStringLiteral("選択したファイルを変換リストから除外しますか？"),
                         kQuestion, platform::PromptIcon::None)) {
    return;
  }
  // The selection comes in no fixed order, so rows are marked first. A row past the queue's end is
  // skipped, so Delete never gets a bad index. With rows 3 and 1 selected, both are marked, and
  // the loop below deletes 3 and then 1.
  std::vector<bool> remove(static_cast<size_t>(ConvertList.Count()), false);
  for (const QModelIndex& index : selected) {
    if (index.row() < ConvertList.Count()) remove[static_cast<size_t>(index.row())] = true;
  }
  // From the last index down, so that the indexes still to visit stay valid.
  for (int i = ConvertList.Count() - 1; i >= 0; --i) {
    if (remove[static_cast<size_t>(i)]) ConvertList.Delete(i);
  }
  RefreshFileList();
}

void TFormMain::DropFiles(const QList<QUrl>& urls) {
  // warned keeps the refusal to one message per drop, however many names are refused; the accepted
  // names are still queued.
  bool warned = false;
  for (const QUrl& url : urls) {
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    // A folder whose name ends in .VOB is not taken as a file; it falls through to the disc test,
    // which may still accept it as a disc folder.
    if (!path.isEmpty() && common::HasVobExtension(path) && !QFileInfo(path).isDir()) {
      AddConvertFile(path);
    } else if (!path.isEmpty() && IsDiscPath(path)) {
      AddDiscTitles(path);
    } else if (!warned) {
      prompts_.ShowMessage(QStringLiteral("「VOB」以外のファイルには対応しておりません"),
                           kInformation, platform::PromptIcon::None);
      warned = true;
    }
  }
  RefreshFileList();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  // Every viewport event goes through AppMessage; a false answer lets the viewport handle the
  // event as usual.
  if (watched == ListViewConvertFile->viewport()) return AppMessage(event);
  return QWidget::eventFilter(watched, event);
}

bool TFormMain::AppMessage(QEvent* event) {
  // The run's state is passed as it stands at this event; the callback reads it again when the
  // drop lands.
  return platform::HandleFileDrop(this, event, !ConvertRun.IsConverting(),
                                  [this](const QList<QUrl>& urls) {
                                    // A run may have started since the drop.
                                    if (ConvertRun.IsConverting()) return;
                                    platform::RunGuarded(prompts_, [&] { DropFiles(urls); });
                                  });
}

}  // namespace discloom
