/*
 * Checks the main window without real conversions: its fixed layout, the start state, which
 * controls are on while converting, refusing to close during a run, choosing the save folder,
 * adding files from the open dialog and by drag and drop, removing rows, clearing finished rows,
 * and reporting a save folder that cannot be opened. ScriptedPrompts is handed the answers
 * expected, in order, and records each prompt it shows; the tests compare those records.
 * WhileConverting holds a run open on a fake converter that hangs, so checks can be made mid-run
 * before it cancels.
 */
#include "discloom/windows/UnitMain.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTableWidget>
#include <QTimer>
#include <functional>

#include "platform/system/ShellFolders.h"
#include "platform/ui/PictureButton.h"
#include "tests/support/Converters.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

using discloom::TConvertState;
using discloom::TFormMain;
using testing_support::PromptKind;
using testing_support::ScriptedPrompts;
using Row = std::pair<QString, QString>;

// Returns each row's name and state columns, in row order.
std::vector<Row> Rows(const TFormMain& window) {
  std::vector<Row> rows;
  const QTableWidget& view = *window.ListViewConvertFile;
  for (int i = 0; i < view.rowCount(); ++i) {
    rows.emplace_back(view.item(i, 0)->text(), view.item(i, 1)->text());
  }
  return rows;
}

// The count is asserted first, so the indexed loop never reads past the prompts shown. Every
// prompt must also have no icon.
void ExpectShown(const ScriptedPrompts& prompts, std::vector<std::pair<QString, QString>> shown) {
  ASSERT_EQ(prompts.Shown().size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(prompts.Shown()[i].text, shown[i].first);
    EXPECT_EQ(prompts.Shown()[i].caption, shown[i].second);
    EXPECT_EQ(prompts.Shown()[i].icon, platform::PromptIcon::None);
  }
}

// Drags `paths` over the list view and drops them; returns whether the drag
// was accepted. Local paths become file URLs; anything with "://" is taken as
// a URL as it stands.
bool Drop(TFormMain& window, const QStringList& paths) {
  // Local paths become file URLs; anything containing "://" is passed as written, which lets a
  // test drop a web URL.
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& path : paths) {
    urls << (path.contains("://") ? QUrl(path) : QUrl::fromLocalFile(path));
  }
  mime.setUrls(urls);
  QWidget* target = window.ListViewConvertFile->viewport();
  const QPoint at(20, 40);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // Acceptance starts as false, so the return value shows only whether the viewport accepted the
  // drag.
  enter.setAccepted(false);
  QCoreApplication::sendEvent(target, &enter);
  // The drop is sent even when the drag was refused; the caller then checks that nothing was
  // queued.
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  // The drop is handled from the event queue once the drag has finished.
  QCoreApplication::processEvents();
  return enter.isAccepted();
}

// Runs `during` while the window converts one file in a fake converter that
// waits until it is stopped, then cancels the run.
void WhileConverting(TFormMain& window, ScriptedPrompts& prompts,
                     const std::function<void()>& during) {
  // The folders are local, so they are removed when the helper returns, after the run has been
  // cancelled. The "hang" script keeps the converter running until it is stopped.
  testing_support::TempFolder programs, files;
  testing_support::InstallFakeConverter(programs.Path());
  testing_support::ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "hang");
  window.ConvertRun.SetConverterFolder(programs.Path());
  window.EditSaveDir->setText(files.Path() + "/");
  window.AddConvertFile(files.Touch("VTS_01_1.VOB"));
  window.RefreshFileList();

  bool ran = false;
  // A zero-delay timer runs this once BtnConvertClick is waiting on the run. It waits until the
  // converter process is running, runs the checks, then queues a Yes for the cancel question and
  // presses cancel, which lets BtnConvertClick return.
  QTimer::singleShot(0, &window, [&] {
    ASSERT_TRUE(testing_support::WaitUntil([&] { return window.ConvertRun.IsConverterRunning(); }));
    during();
    ran = true;
    prompts.ExpectYesNo(true);
    window.PngBtnConvertCancelClick();
  });
  window.BtnConvertClick();
  EXPECT_TRUE(ran);
  // After the cancel the window must no longer count as converting.
  EXPECT_FALSE(window.ConvertRun.IsConverting());
}

TEST(DiscLoomMainWindow, LayoutAsDrawn) {
  ScriptedPrompts prompts;
  TFormMain window(prompts);
  EXPECT_EQ(window.windowTitle(), "DiscLoom");
  // The minimum and maximum sizes are equal and there is no maximize button, so the window keeps
  // this size.
  EXPECT_EQ(window.size(), QSize(386, 303));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);

  const std::vector<std::pair<QWidget*, QRect>> controls = {
      {window.PngBtnAddFile, {11, 10, 83, 79}},
      {window.PngBtnAddDVD, {11, 92, 83, 79}},
      {window.PngBtnListDelete, {11, 173, 83, 33}},
      {window.ListViewConvertFile, {110, 9, 262, 190}},
      {window.EditSaveDir, {11, 209, 299, 20}},
      {window.PngBtnSelectDir, {313, 205, 61, 29}},
      {window.CBOpenDir, {11, 233, 140, 17}},
      {window.LblSituation, {12, 253, 233, 12}},
      {window.PngBtnConvertMovie, {252, 241, 123, 56}},
      {window.PngBtnConvertCancel, {132, 271, 114, 25}},
  };
  for (const auto& [control, geometry] : controls) {
    EXPECT_EQ(control->geometry(), geometry) << control->metaObject()->className();
  }
  const std::vector<std::pair<platform::PictureButton*, QString>> words = {
      {window.PngBtnAddFile, "ファイル追加"},  {window.PngBtnAddDVD, "DVDから変換"},
      {window.PngBtnListDelete, "選択削除"},   {window.PngBtnSelectDir, "選択"},
      {window.PngBtnConvertMovie, "動画変換"}, {window.PngBtnConvertCancel, "変換を中止する"},
  };
  for (const auto& [button, text] : words) EXPECT_EQ(button->Words(), text);

  const QTableWidget& view = *window.ListViewConvertFile;
  EXPECT_EQ(view.horizontalHeaderItem(0)->text(), "ファイル名");
  EXPECT_EQ(view.horizontalHeaderItem(1)->text(), "状態");
  EXPECT_EQ(view.columnWidth(0), 160);
  EXPECT_EQ(view.columnWidth(1), 70);
  // Resizing the first column by hand must leave it at its set width of 160.
  view.horizontalHeader()->resizeSection(0, 90);
  EXPECT_EQ(view.columnWidth(0), 160);
  EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(window.CBOpenDir->text(), "変換後に保存先を開く");
}

TEST(DiscLoomMainWindow, StartsIdleWithTheDesktopAsSaveFolder) {
  ScriptedPrompts prompts;
  TFormMain window(prompts);
  const QString desktop = platform::DesktopFolder();
  EXPECT_EQ(window.EditSaveDir->text(), desktop);
  EXPECT_TRUE(desktop.endsWith("/") && !desktop.endsWith("//"));
  EXPECT_TRUE(window.EditSaveDir->isReadOnly());
  EXPECT_EQ(window.MyDocumentsDir, platform::DocumentsFolder());
  EXPECT_FALSE(window.CBOpenDir->isChecked());
  EXPECT_TRUE(window.LblSituation->text().isEmpty());
  EXPECT_TRUE(window.ConvertRun.SituationText().isEmpty());
  EXPECT_EQ(window.ConvertRun.State(), discloom::RunState::Idle);
  EXPECT_EQ(window.ConvertList.Count(), 0);
  EXPECT_EQ(window.ListViewConvertFile->rowCount(), 0);
}

TEST(DiscLoomMainWindow, ConvertingLookLeavesOnlyCancel) {
  ScriptedPrompts prompts;
  TFormMain window(prompts);
  const std::vector<QWidget*> idleOnly = {window.PngBtnAddFile,    window.PngBtnAddDVD,
                                          window.PngBtnListDelete, window.PngBtnConvertMovie,
                                          window.PngBtnSelectDir,  window.CBOpenDir};
  // Going back to false after true shows that SetConverting restores every control. The list stays
  // enabled for viewing but stops taking drops while converting.
  for (const bool converting : {false, true, false}) {
    window.SetConverting(converting);
    for (QWidget* control : idleOnly) {
      EXPECT_EQ(control->isEnabled(), !converting) << control->metaObject()->className();
    }
    EXPECT_EQ(window.PngBtnConvertCancel->isEnabled(), converting);
    EXPECT_TRUE(window.ListViewConvertFile->isEnabled());
    EXPECT_TRUE(window.EditSaveDir->isReadOnly());
    EXPECT_EQ(window.ListViewConvertFile->viewport()->acceptDrops(), !converting);
  }
}

// While converting, closing is refused with a message; after the cancel, closing works and shows
// nothing.
TEST(DiscLoomMainWindow, RefusesToCloseWhileConverting) {
  ScriptedPrompts prompts;
  TFormMain window(prompts);
  window.show();
  WhileConverting(window, prompts, [&] {
    prompts.ExpectMessage();
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.PngBtnConvertMovie->isEnabled());
    ExpectShown(prompts,
                {{"変換中は終了できません。変換を中止してから終了してください。", "情報"}});
  });

  // Forgets the prompts shown during the run.
  prompts.Clear();
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(prompts.Shown().empty());
}

TEST(DiscLoomMainWindow, ChoosingTheSaveFolder) {
  struct Case {
    std::optional<QString> chosen;
    QString shown;
  };
  // A chosen folder gets one trailing slash added; "/" already ends in one and is kept as it is. A
  // cancelled dialog (nullopt) leaves the text as it was.
  const std::vector<Case> cases = {
      {"/home/user/動画", "/home/user/動画/"},
      {"/", "/"},
      {std::nullopt, "unchanged"},
  };
  for (const Case& c : cases) {
    ScriptedPrompts prompts;
    TFormMain window(prompts);
    window.EditSaveDir->setText("unchanged");
    prompts.ExpectChooseFolder(c.chosen);
    window.PngBtnSelectDir->click();
    EXPECT_EQ(window.EditSaveDir->text(), c.shown);
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].text, "保存先を選択してください");
    // The empty caption stands for the dialog's root folder, and none is given.
    EXPECT_TRUE(prompts.Shown()[0].caption.isEmpty());  // no root folder
  }
}

TEST(DiscLoomMainWindow, AddingFromTheOpenDialog) {
  ScriptedPrompts prompts;
  TFormMain window(prompts);
  // The first pick is cancelled and adds nothing. The same VOB picked twice is queued twice, and a
  // .txt file is queued too, since this path does no extension check.
  prompts.ExpectOpenFile(std::nullopt);
  prompts.ExpectOpenFile("/home/user/VTS_01_1.VOB");
  prompts.ExpectOpenFile("/home/user/VTS_01_1.VOB");
  prompts.ExpectOpenFile("/home/user/メモ.txt");  // no extension test here
  for (int i = 0; i < 4; ++i) window.PngBtnAddFile->click();

  for (const auto& shown : prompts.Shown()) {
    EXPECT_EQ(shown.kind, PromptKind::OpenFile);
    EXPECT_EQ(shown.text, "動画ファイル・DVD|*.VOB;*.ISO;VIDEO_TS.IFO");
    EXPECT_EQ(shown.caption, platform::DocumentsFolder());
  }
  EXPECT_EQ(Rows(window), (std::vector<Row>{{"VTS_01_1.VOB", "変換待ち"},
                                            {"VTS_01_1.VOB", "変換待ち"},
                                            {"メモ.txt", "変換待ち"}}));
  EXPECT_EQ(window.ConvertList.GetConvertInfo(2).SourceFileName, "/home/user/メモ.txt");
}

TEST(DiscLoomMainWindow, RemovingSelectedRows) {
  struct Case {
    std::vector<int> selected;
    std::optional<bool> answer;  // none: no question expected
    std::vector<QString> left;
    std::vector<std::pair<QString, QString>> shown;
  };
  const std::pair<QString, QString> pick = {"変換リストから除外するファイルを選択してください",
                                            "情報"};
  const std::pair<QString, QString> ask = {"選択したファイルを変換リストから除外しますか？",
                                           "確認"};
  // One case for each path: Yes removes rows 1 and 3; No keeps all five; with nothing selected, a
  // notice is shown instead of the question; selecting every row and answering Yes empties the
  // list.
  const std::vector<Case> cases = {
      {{1, 3}, true, {"0.VOB", "2.VOB", "4.VOB"}, {ask}},
      {{1, 3}, false, {"0.VOB", "1.VOB", "2.VOB", "3.VOB", "4.VOB"}, {ask}},
      {{}, std::nullopt, {"0.VOB", "1.VOB", "2.VOB", "3.VOB", "4.VOB"}, {pick}},
      {{0, 1, 2, 3, 4}, true, {}, {ask}},
  };
  for (const Case& c : cases) {
    ScriptedPrompts prompts;
    TFormMain window(prompts);
    for (int i = 0; i < 5; ++i) window.AddConvertFile(QString("/dvd/%1.VOB").arg(i));
    window.RefreshFileList();
    QItemSelectionModel& selection = *window.ListViewConvertFile->selectionModel();
    // Whole rows are selected through the selection model, as a click on a row would select them.
    for (const int row : c.selected) {
      selection.select(window.ListViewConvertFile->model()->index(row, 0),
                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (c.answer) {
      prompts.ExpectYesNo(*c.answer);
    } else {
      prompts.ExpectMessage();
    }
    window.PngBtnListDelete->click();

    std::vector<QString> left;
    for (const Row& row : Rows(window)) left.push_back(row.first);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(window.ConvertList.Count(), static_cast<int>(c.left.size()));
    ExpectShown(prompts, c.shown);
  }
}

// Folders and disc images are discs (DiscTitlesTest.cpp); of files, only VOB
// files are queued.
TEST(DiscLoomMainWindow, DropsQueueOnlyVobFiles) {
  struct Case {
    QStringList dropped;
    std::vector<QString> queued;
    bool warned;
  };
  // The extension check ignores case (.vob, .Vob). .VOB2, .vo and a bare "VOB" are refused, as is
  // a web URL. One warning covers a whole drop, however many files it refuses; a drop with nothing
  // refused shows none.
  const std::vector<Case> cases = {
      {{"/d/a.vob", "/d/b.txt", "/d/C.VOB", "/d/d.mpg"}, {"/d/a.vob", "/d/C.VOB"}, true},
      {{"/d/x.Vob", "/ディスク/映像.VOB"}, {"/d/x.Vob", "/ディスク/映像.VOB"}, false},
      {{"/d/a.VOB2", "/d/a.vo", "/d/VOB"}, {}, true},
      {{"http://example.com/a.VOB", "/d/e.VOB"}, {"/d/e.VOB"}, true},
  };
  for (const Case& c : cases) {
    ScriptedPrompts prompts;
    TFormMain window(prompts);
    if (c.warned) prompts.ExpectMessage();
    EXPECT_TRUE(Drop(window, c.dropped));

    std::vector<QString> queued;
    for (int i = 0; i < window.ConvertList.Count(); ++i) {
      queued.push_back(window.ConvertList.GetConvertInfo(i).SourceFileName);
    }
    EXPECT_EQ(queued, c.queued) << c.dropped.join(' ').toStdString();
    EXPECT_EQ(window.ListViewConvertFile->rowCount(), static_cast<int>(c.queued.size()));
    if (c.warned) {
      ExpectShown(prompts, {{"「VOB」以外のファイルには対応しておりません", "情報"}});
    }
  }
}

TEST(DiscLoomMainWindow, DropsAreRefusedWhileConverting) {
  ScriptedPrompts prompts;
  TFormMain window(prompts);
  WhileConverting(window, prompts, [&] {
    // The drag is refused, nothing is added beside the file being converted, and no message is
    // shown.
    EXPECT_FALSE(Drop(window, {"/d/a.VOB", "/d/b.txt"}));
    EXPECT_EQ(window.ConvertList.Count(), 1);  // only the file being converted
    EXPECT_TRUE(prompts.Shown().empty());
  });
}

TEST(DiscLoomMainWindow, CleanUpBeforeARunRebuildsTheRows) {
  ScriptedPrompts prompts;
  TFormMain window(prompts);
  // States are set straight on the queued items, then the rows are rebuilt to show them.
  const std::vector<TConvertState> states = {TConvertState::csConverted, TConvertState::csFailed,
                                             TConvertState::csWaiting, TConvertState::csConverted};
  for (size_t i = 0; i < states.size(); ++i) {
    window.AddConvertFile(QString("/dvd/%1.VOB").arg(i));
    window.ConvertList.GetConvertInfo(static_cast<int>(i)).State = states[i];
  }
  window.RefreshFileList();
  EXPECT_EQ(Rows(window)[1], Row("1.VOB", "変換失敗"));
  EXPECT_TRUE(window.HasFinished());

  // The converted rows (0 and 3) are removed; the failed one goes back to waiting along with the
  // waiting one, so HasFinished turns false.
  window.RemoveFinished();
  EXPECT_FALSE(window.HasFinished());
  EXPECT_EQ(Rows(window), (std::vector<Row>{{"1.VOB", "変換待ち"}, {"2.VOB", "変換待ち"}}));
}

// Opening the save folder after a run: an opener that is missing or fails
// (no file browser on the desktop) is said, naming the folder.
TEST(DiscLoomMainWindow, AFolderThatCannotBeOpenedIsSaid) {
  // "false" starts but exits with a failure code; the second path cannot be started at all. Both
  // must end in the same message naming the folder.
  for (const QString& opener : {QStringLiteral("false"), QStringLiteral("/nonexistent/opener")}) {
    ScriptedPrompts prompts;
    TFormMain window(prompts);
    window.SaveFolderOpener().SetProgram(opener);
    prompts.ExpectMessage();
    window.OpenFolder("/出力/");
    // The failure is reported later, after the opener has run, so the test waits for the message.
    ASSERT_TRUE(testing_support::WaitUntil([&] { return !prompts.Shown().empty(); }))
        << opener.toStdString();
    ExpectShown(prompts, {{"保存先のフォルダー「/出力/」を開けませんでした。", "情報"}});
  }
}

}  // namespace
