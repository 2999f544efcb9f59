/*
 * Tests the DVD chapter-picker dialog against a fake disc system. Drives are block devices, and
 * each disc is a DVD-Video folder layout in a temp folder mounted as udf. Prompts go through
 * ScriptedPrompts: a test arms it with ExpectMessage before an action that should raise a message,
 * then reads what was raised from Shown(). Each test builds the dialog through MakeDialog, then
 * drives it by calling its slots directly or by simulated clicks. It checks the drive and chapter
 * lists, the Accepted and CloseAllowed flags, and the queue that AddSelectedChapters fills. The
 * last tests author real discs with external tools and run the main window's conversion end to
 * end.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

#include "discloom/core/ZoConvertInfo.h"
#include "discloom/windows/UnitMain.h"
#include "discloom/windows/UnitSelectDVD.h"
#include "platform/ui/PictureButton.h"
#include "tests/support/Converters.h"
#include "tests/support/DvdMaker.h"
#include "tests/support/FakeDiscSystem.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/ScriptedPrompts.h"

namespace {

using discloom::TConvertState;
using discloom::TFormSelectDVD;
using discloom::ZoConvertInfoObjectList;
using testing_support::FakeDiscSystem;
using testing_support::PromptKind;
using testing_support::ScriptedPrompts;
using testing_support::TempFolder;

// Collects the entries in index order, so comparisons against it also check the order of the drive
// list.
QStringList Entries(const QComboBox& list) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i) texts << list.itemText(i);
  return texts;
}

// Same as above for a list widget; item(i) is valid for every i below count().
QStringList Entries(const QListWidget& list) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i) texts << list.item(i)->text();
  return texts;
}

// Takes the list by value, so the caller's copy keeps its order; used where the chapter order is
// not under test.
QStringList Sorted(QStringList texts) {
  texts.sort();
  return texts;
}

void Select(QListWidget& list, const QStringList& names) {
  // Clearing first means only the named items end up selected, whatever the previous showing left
  // behind.
  list.clearSelection();
  for (const QString& name : names) {
    const QList<QListWidgetItem*> items = list.findItems(name, Qt::MatchExactly);
    // Each name must match exactly one item; a failing ASSERT returns from this helper only, and
    // the test then goes on.
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    items[0]->setSelected(true);
  }
}

// Disc folders stand in for mount points: a drive whose root is a folder is
// ready, one whose root is its device path is not.
bool IsDiscFolder(const QString& root) { return QFileInfo(root).isDir(); }

// Drives and discs on a fake system; each disc is a folder mounted as udf.
class SelectDVD : public ::testing::Test {
 protected:
  // A standard DVD-Video layout whose title set files carry `title`.
  QString MakeDisc(const QString& name, const QString& title = "01") {
    // Menu files shared by the disc; every disc gets these three regardless of its title.
    for (const QString file : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB"}) {
      discs.Touch(name + "/VIDEO_TS/" + file);
    }
    // For title "01" this writes VTS_01_0.IFO through VTS_01_2.VOB; the three VOBs are what the
    // chapter list later shows as VTS_01_0, VTS_01_1 and VTS_01_2.
    for (const QString file : {"_0.IFO", "_0.BUP", "_0.VOB", "_1.VOB", "_2.VOB"}) {
      discs.Touch(name + "/VIDEO_TS/VTS_" + title + file);
    }
    discs.MakeFolder(name + "/AUDIO_TS");
    // Returns the full path with a trailing slash; drive entries and expected source paths are
    // built by appending to it.
    return discs(name) + "/";
  }
  // An optical drive `device` holding the disc folder `root`.
  void InsertDisc(const QString& device, const QString& root) {
    system.AddBlockDevice(device);
    // chopped(1) drops the trailing slash, so the mount point is the disc folder itself and
    // IsDiscFolder sees it as ready.
    system.Mount(system.Device(device), root.chopped(1), "udf");
  }
  std::unique_ptr<TFormSelectDVD> MakeDialog() {
    // Refreshes pick up drives added after creation, so the dialog consults the drive source again
    // rather than keeping a fixed list.
    return std::make_unique<TFormSelectDVD>(prompts, platform::OpticalDrives(system.Roots()),
                                            IsDiscFolder);
  }
  // The insert-disc prompt appears only while the dialog is active, so tests that expect it show
  // the dialog and wait for activation first.
  static void Activate(TFormSelectDVD& dialog) {
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }

  // Fake block devices and mounts; drive roots come from here.
  FakeDiscSystem system;
  TempFolder discs;
  ScriptedPrompts prompts;
};

TEST_F(SelectDVD, WindowAndControlsStandWhereTheyBelong) {
  const auto dialog = MakeDialog();
  EXPECT_EQ(dialog->windowTitle(), "チャプター選択画面");
  EXPECT_EQ(dialog->size(), QSize(310, 308));
  // Equal minimum and maximum sizes keep the dialog at its fixed 310 by 308.
  EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
  EXPECT_FALSE(dialog->windowFlags() &
               (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(dialog->isModal());
  EXPECT_FALSE(dialog->isVisible());

  // Expected geometry for each control, plus the words a picture button draws; words are compared
  // only for picture buttons.
  const struct {
    QWidget* control;
    QRect geometry;
    QString words;
  } controls[] = {
      {dialog->ImageBG, {0, 0, 314, 311}, ""},
      {dialog->CBDriveList, {20, 38, 203, 20}, ""},
      {dialog->PngBtnRefreshChapterList, {231, 33, 65, 32}, "更新"},
      {dialog->LBChapter, {20, 94, 274, 110}, ""},
      {dialog->PngBtnSelectAll, {16, 212, 73, 32}, "全選択"},
      {dialog->PngBtnAnSelectAll, {104, 212, 85, 32}, "全選択解除"},
      {dialog->PngBtnOK, {125, 265, 73, 38}, "OK"},
      {dialog->PngBtnCancel, {212, 265, 84, 38}, "キャンセル"},
  };
  for (const auto& c : controls) {
    EXPECT_EQ(c.control->geometry(), c.geometry) << c.control->metaObject()->className();
    // A picture button shows its caption through Words(); its ordinary button text must stay
    // empty.
    if (auto* button = qobject_cast<platform::PictureButton*>(c.control)) {
      EXPECT_EQ(button->Words(), c.words);
      EXPECT_TRUE(button->text().isEmpty());
    }
  }
  EXPECT_FALSE(dialog->CBDriveList->isEditable());
  EXPECT_EQ(dialog->LBChapter->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_FALSE(dialog->LBChapter->isSortingEnabled());
  // Tab moves from the drive list straight to the chapter list.
  EXPECT_EQ(dialog->CBDriveList->nextInFocusChain(), dialog->LBChapter);
}

TEST_F(SelectDVD, AtCreationTheFirstDriveIsChosenAndItsChaptersListed) {
  const QString movie = MakeDisc("movie");
  InsertDisc("sr0", movie);
  system.AddBlockDevice("sr1");
  // The label link name escapes its space as \x20, and the drive entry shows it decoded as "MY
  // MOVIE".
  system.AddLabelLink("MY\\x20MOVIE", "sr0");

  const auto dialog = MakeDialog();
  // A ready drive shows its mount folder, and an empty one shows its device path. Either way, the
  // label follows in brackets, empty when there is none.
  EXPECT_EQ(Entries(*dialog->CBDriveList),
            QStringList({movie + "[MY MOVIE]", system.Device("sr1") + "[]"}));
  EXPECT_EQ(dialog->CBDriveList->currentIndex(), 0);
  EXPECT_EQ(dialog->GetSelectedDrive(), movie);
  EXPECT_EQ(Sorted(Entries(*dialog->LBChapter)), QStringList({"VTS_01_0", "VTS_01_1", "VTS_01_2"}));
  EXPECT_FALSE(dialog->CloseAllowed());
  EXPECT_FALSE(dialog->Accepted());
}

TEST_F(SelectDVD, AnEmptyDriveAsksForADiscOnlyWhileTheDialogIsActive) {
  system.AddBlockDevice("sr0");
  const auto dialog = MakeDialog();  // hidden: no message
  EXPECT_EQ(Entries(*dialog->CBDriveList), QStringList({system.Device("sr0") + "[]"}));
  // A hidden dialog refreshes without prompting, even though the drive is empty.
  dialog->BtnRefreshChapterListClick();
  EXPECT_TRUE(prompts.Shown().empty());

  Activate(*dialog);
  prompts.ExpectMessage();
  QTest::mouseClick(dialog->PngBtnRefreshChapterList, Qt::LeftButton);
  ASSERT_EQ(prompts.Shown().size(), 1u);
  EXPECT_EQ(prompts.Shown()[0].text, "ドライブにディスクを挿入してください");
  EXPECT_EQ(prompts.Shown()[0].caption, "情報");
  EXPECT_EQ(prompts.Shown()[0].icon, platform::PromptIcon::None);
  EXPECT_EQ(dialog->LBChapter->count(), 0);

  prompts.ExpectMessage();
  // Changing the drive re-reads it as a refresh does, so the same prompt appears a second time.
  dialog->CBDriveListChange();
  EXPECT_EQ(prompts.Shown().size(), 2u);
}

TEST_F(SelectDVD, WithoutAnyDriveBothListsStayEmptyAndOkAsksForAChapter) {
  const auto dialog = MakeDialog();
  EXPECT_EQ(dialog->CBDriveList->count(), 0);
  EXPECT_EQ(dialog->LBChapter->count(), 0);
  EXPECT_EQ(dialog->GetSelectedDrive(), "");

  Activate(*dialog);
  // With no drives at all, a refresh has nothing to ask about and raises no prompt.
  dialog->BtnRefreshChapterListClick();
  EXPECT_TRUE(prompts.Shown().empty());
  prompts.ExpectMessage();
  QTest::mouseClick(dialog->PngBtnOK, Qt::LeftButton);
  ASSERT_EQ(prompts.Shown().size(), 1u);
  EXPECT_EQ(prompts.Shown()[0].text, "チャプターを選択してください");
  EXPECT_EQ(prompts.Shown()[0].caption, "情報");
  // OK with nothing selected prompts and leaves the dialog open.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->Accepted());
}

TEST_F(SelectDVD, RemovingTheChosenDriveLeavesNoneChosenUntilTheNextRefresh) {
  const QString d = MakeDisc("d", "01"), f = MakeDisc("f", "02");
  InsertDisc("sr0", d);
  InsertDisc("sr1", f);
  const auto dialog = MakeDialog();
  dialog->CBDriveList->setCurrentIndex(1);
  dialog->CBDriveListChange();
  EXPECT_EQ(Sorted(Entries(*dialog->LBChapter)), QStringList({"VTS_02_0", "VTS_02_1", "VTS_02_2"}));

  system.RemoveBlockDevice("sr1");
  // ClearMounts drops every mount, so sr0 is mounted again to stay ready.
  system.ClearMounts();
  system.Mount(system.Device("sr0"), d.chopped(1), "udf");
  dialog->BtnRefreshChapterListClick();
  EXPECT_EQ(Entries(*dialog->CBDriveList), QStringList({d + "[]"}));
  // The remembered position 1 is past the end of the one-entry list, so nothing is chosen and the
  // chapter list is cleared.
  EXPECT_EQ(dialog->CBDriveList->currentIndex(), -1);
  EXPECT_EQ(dialog->GetSelectedDrive(), "");
  EXPECT_EQ(dialog->LBChapter->count(), 0);

  // With nothing remembered, the next refresh chooses the first drive.
  dialog->BtnRefreshChapterListClick();
  EXPECT_EQ(dialog->CBDriveList->currentIndex(), 0);
  EXPECT_EQ(Sorted(Entries(*dialog->LBChapter)), QStringList({"VTS_01_0", "VTS_01_1", "VTS_01_2"}));
}

// With drives a, b, c and position 1 chosen (b), removing sr0 leaves [b, c]. Position 1 now holds
// c, so the position is kept rather than the drive.
TEST_F(SelectDVD, TheRememberedPositionChoosesWhicheverDriveNowHoldsIt) {
  const QString a = MakeDisc("a", "01"), b = MakeDisc("b", "02"), c = MakeDisc("c", "03");
  InsertDisc("sr0", a);
  InsertDisc("sr1", b);
  InsertDisc("sr2", c);
  const auto dialog = MakeDialog();
  dialog->CBDriveList->setCurrentIndex(1);
  dialog->CBDriveListChange();

  system.RemoveBlockDevice("sr0");
  dialog->BtnRefreshChapterListClick();
  EXPECT_EQ(dialog->CBDriveList->currentIndex(), 1);
  EXPECT_EQ(dialog->GetSelectedDrive(), c);
  EXPECT_EQ(Sorted(Entries(*dialog->LBChapter)), QStringList({"VTS_03_0", "VTS_03_1", "VTS_03_2"}));
}

TEST_F(SelectDVD, OkWithoutSelectionKeepsTheDialogOpenAndAcceptedAsItWas) {
  InsertDisc("sr0", MakeDisc("movie"));
  const auto dialog = MakeDialog();

  // open() shows the dialog without blocking, so the test can keep clicking while it is up.
  dialog->open();
  prompts.ExpectMessage();
  QTest::mouseClick(dialog->PngBtnOK, Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  // A refused OK leaves Accepted as it was, and CloseAllowed stays false.
  EXPECT_FALSE(dialog->Accepted());
  EXPECT_FALSE(dialog->CloseAllowed());

  Select(*dialog->LBChapter, {"VTS_01_1"});
  QTest::mouseClick(dialog->PngBtnOK, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->Accepted());
  EXPECT_TRUE(dialog->CloseAllowed());

  // The next showing starts as the last one ended.
  dialog->open();
  EXPECT_EQ(dialog->LBChapter->selectedItems().size(), 1);
  QTest::mouseClick(dialog->PngBtnAnSelectAll, Qt::LeftButton);
  EXPECT_TRUE(dialog->LBChapter->selectedItems().isEmpty());
  prompts.ExpectMessage();
  QTest::mouseClick(dialog->PngBtnOK, Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->Accepted());
  EXPECT_FALSE(dialog->CloseAllowed());

  QTest::mouseClick(dialog->PngBtnCancel, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  // Cancel hides the dialog and clears Accepted.
  EXPECT_FALSE(dialog->Accepted());
}

TEST_F(SelectDVD, EscapeAndOutsideClosesActAsCancel) {
  InsertDisc("sr0", MakeDisc("movie"));
  const auto dialog = MakeDialog();
  const struct {
    const char* name;
    std::function<void()> close;
  } closes[] = {
      {"escape", [&] { QTest::keyClick(dialog.get(), Qt::Key_Escape); }},
      {"window manager", [&] { dialog->close(); }},
  };
  // Each pass first accepts, so the check sees Accepted drop from true to false on that way of
  // closing.
  for (const auto& c : closes) {
    SCOPED_TRACE(c.name);
    dialog->open();
    QTest::mouseClick(dialog->PngBtnSelectAll, Qt::LeftButton);
    EXPECT_EQ(dialog->LBChapter->selectedItems().size(), 3);
    QTest::mouseClick(dialog->PngBtnOK, Qt::LeftButton);
    ASSERT_TRUE(dialog->Accepted());

    dialog->open();
    c.close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->Accepted());
  }
}

TEST_F(SelectDVD, AShowingRefreshesNothing) {
  InsertDisc("sr0", MakeDisc("movie"));
  const auto dialog = MakeDialog();
  InsertDisc("sr1", MakeDisc("later"));
  // Adds a fourth chapter to the disc already listed, and a second drive, both after creation.
  discs.Touch("movie/VIDEO_TS/VTS_02_1.VOB");

  dialog->open();
  EXPECT_EQ(dialog->CBDriveList->count(), 1);
  // Showing keeps the lists from creation: 1 drive and 3 chapters. Only the refresh below brings
  // them to 2 and 4.
  EXPECT_EQ(dialog->LBChapter->count(), 3);
  dialog->BtnRefreshChapterListClick();
  EXPECT_EQ(dialog->CBDriveList->count(), 2);
  EXPECT_EQ(dialog->LBChapter->count(), 4);
}

// Checks that every queued item is waiting and returns the source paths in queue order. A failing
// check is non-fatal, so all paths are still collected.
QStringList Sources(const ZoConvertInfoObjectList& queue) {
  QStringList paths;
  for (int i = 0; i < queue.Count(); ++i) {
    EXPECT_EQ(queue.GetConvertInfo(i).State, TConvertState::csWaiting);
    paths << queue.GetConvertInfo(i).SourceFileName;
  }
  return paths;
}

TEST_F(SelectDVD, OkQueuesTheSelectedChaptersAsWaitingInListOrder) {
  const QString movie = MakeDisc("movie");
  InsertDisc("sr0", movie);
  const auto dialog = MakeDialog();
  ZoConvertInfoObjectList queue;

  dialog->open();
  Select(*dialog->LBChapter, {"VTS_01_1"});
  QTest::mouseClick(dialog->PngBtnOK, Qt::LeftButton);
  ASSERT_TRUE(dialog->Accepted());
  dialog->AddSelectedChapters(queue);
  EXPECT_EQ(Sources(queue), QStringList({movie + "VIDEO_TS/VTS_01_1.VOB"}));

  QStringList all;
  // Built from the list's displayed order, so the expectation checks queue order against list
  // order rather than sorted order.
  for (const QString& name : Entries(*dialog->LBChapter))
    all << movie + "VIDEO_TS/" + name + ".VOB";
  for (int showing = 0; showing < 2; ++showing) {
    dialog->open();
    QTest::mouseClick(dialog->PngBtnSelectAll, Qt::LeftButton);
    QTest::mouseClick(dialog->PngBtnOK, Qt::LeftButton);
    dialog->AddSelectedChapters(queue);
  }
  // Queuing appends without removing duplicates: 1 item plus 3 plus 3 gives 7 entries.
  EXPECT_EQ(Sources(queue), QStringList({movie + "VIDEO_TS/VTS_01_1.VOB"}) + all + all);
}

TEST_F(SelectDVD, AChapterOutsideVideoTsQueuesTheFileThatWasListed) {
  const QString disc = MakeDisc("disc");
  // A VOB outside VIDEO_TS with the same name as one inside; both are listed, and each queues its
  // own path.
  discs.Touch("disc/EXTRA/VTS_01_1.VOB");
  InsertDisc("sr0", disc);
  const auto dialog = MakeDialog();
  dialog->BtnSelectAllClick();
  ZoConvertInfoObjectList queue;
  dialog->AddSelectedChapters(queue);

  QStringList paths = Sources(queue);
  // Sorted because the order of the two same-named entries is not under test.
  paths.sort();
  EXPECT_EQ(paths, QStringList({disc + "EXTRA/VTS_01_1.VOB", disc + "VIDEO_TS/VTS_01_0.VOB",
                                disc + "VIDEO_TS/VTS_01_1.VOB", disc + "VIDEO_TS/VTS_01_2.VOB"}));
}

TEST_F(SelectDVD, TheMainWindowQueuesWhatThePickerAcceptsAndNothingOnCancel) {
  InsertDisc("sr0", MakeDisc("movie"));
  discloom::TFormMain formMain(prompts);
  // The picker is parented to the main window, and the main window is given the picker to show
  // when adding a DVD.
  TFormSelectDVD picker(prompts, platform::OpticalDrives(system.Roots()), IsDiscFolder, &formMain);
  formMain.FormSelectDVD = &picker;
  formMain.show();

  // Acts inside the picker's modal showing once it is up.
  const auto whenShown = [&](std::function<void()> act) {
    // The click on the main window opens the picker modally and blocks until it closes. A
    // zero-delay timer therefore runs act inside that modal loop. act is captured by value because
    // this lambda's parameter is gone once whenShown returns.
    QTimer::singleShot(0, &picker, [&picker, act] {
      EXPECT_TRUE(picker.isVisible());
      act();
    });
  };
  whenShown([&] {
    // The selection order differs from the list order; rows are sorted below because their order
    // is not checked.
    Select(*picker.LBChapter, {"VTS_01_2", "VTS_01_1"});
    QTest::mouseClick(picker.PngBtnOK, Qt::LeftButton);
  });
  QTest::mouseClick(formMain.PngBtnAddDVD, Qt::LeftButton);
  ASSERT_EQ(formMain.ListViewConvertFile->rowCount(), 2);
  QStringList rows;
  for (int row = 0; row < 2; ++row) {
    rows << formMain.ListViewConvertFile->item(row, 0)->text();
    EXPECT_EQ(formMain.ListViewConvertFile->item(row, 1)->text(), "変換待ち");
  }
  rows.sort();
  EXPECT_EQ(rows, QStringList({"VTS_01_1.VOB", "VTS_01_2.VOB"}));

  whenShown([&] { QTest::mouseClick(picker.PngBtnCancel, Qt::LeftButton); });
  QTest::mouseClick(formMain.PngBtnAddDVD, Qt::LeftButton);
  // Cancel adds nothing, so the queue keeps the two items from the accepted showing.
  EXPECT_EQ(formMain.ConvertList.Count(), 2);
  EXPECT_FALSE(picker.isVisible());
}

// Runs dvdauthor with `arguments`; returns its output when it failed.
QString RunDvdauthor(const QStringList& arguments) {
  const QString program = QStandardPaths::findExecutable("dvdauthor");
  if (program.isEmpty()) return "dvdauthor is not installed";
  QProcess dvdauthor;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Sets the video format through the environment to match the ntsc-dvd clip.
  environment.insert("VIDEO_FORMAT", "NTSC");
  dvdauthor.setProcessEnvironment(environment);
  // Merged channels put error text into the returned output.
  dvdauthor.setProcessChannelMode(QProcess::MergedChannels);
  dvdauthor.start(program, arguments);
  // A run longer than 60 seconds counts as failed and returns whatever output was read so far.
  const bool finished = dvdauthor.waitForFinished(60000);
  const QString output = QString::fromUtf8(dvdauthor.readAll());
  return finished && dvdauthor.exitStatus() == QProcess::NormalExit && dvdauthor.exitCode() == 0
             ? QString()
             : output;
}

TEST_F(SelectDVD, ADiscAuthoredByDvdauthorListsAndQueuesItsTitleSets) {
  testing_support::ClipOptions options;
  options.seconds = 2;
  options.outputOptions = {"-target", "ntsc-dvd"};
  QString log;
  const QString clip = discs("clip.mpg");
  ASSERT_TRUE(testing_support::MakeClip(clip, options, &log)) << log.toStdString();

  // Two title sets, then the disc's table of contents.
  const QString disc = discs.MakeFolder("disc") + "/";
  // Each -t run adds one title set to the same folder, so two runs give VTS_01 and VTS_02.
  for (int title = 0; title < 2; ++title) {
    ASSERT_EQ(RunDvdauthor({"-o", disc, "-t", clip}), "");
  }
  ASSERT_EQ(RunDvdauthor({"-o", disc, "-T"}), "");
  InsertDisc("sr0", disc);

  QStringList expected;
  // Expected chapters come from the VOBs actually written, minus the menu VOB; the assertion pins
  // one VOB per title set.
  for (const QString& name : QDir(disc + "VIDEO_TS").entryList({"*.VOB"}, QDir::Files)) {
    if (name != "VIDEO_TS.VOB") expected << name.chopped(4);
  }
  ASSERT_EQ(expected, QStringList({"VTS_01_1", "VTS_02_1"}));

  const auto dialog = MakeDialog();
  EXPECT_EQ(Sorted(Entries(*dialog->LBChapter)), expected);
  dialog->BtnSelectAllClick();
  ZoConvertInfoObjectList queue;
  dialog->AddSelectedChapters(queue);
  ASSERT_EQ(queue.Count(), 2);
  for (const QString& source : Sources(queue)) {
    EXPECT_TRUE(source.startsWith(disc + "VIDEO_TS/VTS_0")) << source.toStdString();
    EXPECT_EQ(testing_support::Probe(source, "stream=codec_name", "v:0"), "mpeg2video");
  }

  // The queued title sets convert through the main window's run.
  TempFolder out;
  discloom::TFormMain window(prompts);
  window.ConvertRun.SetConverterFolder(testing_support::BuiltProgramFolder());
  window.EditSaveDir->setText(out.Path() + "/");
  dialog->AddSelectedChapters(window.ConvertList);
  // The queue was filled directly, so the file list is refreshed to show it before converting.
  window.RefreshFileList();
  // Armed for the completion message that the run raises at the end.
  prompts.ExpectMessage();
  window.BtnConvertClick();
  for (const QString& name : expected) {
    // Each output is named after its chapter with an .mpg extension and holds MPEG-1 video and MP2
    // audio.
    const QString output = out(name + ".mpg");
    EXPECT_EQ(testing_support::Probe(output, "stream=codec_name", "v:0"), "mpeg1video")
        << output.toStdString();
    EXPECT_EQ(testing_support::Probe(output, "stream=codec_name", "a:0"), "mp2");
  }
  EXPECT_EQ(prompts.Shown().back().text, "変換が完了しました");
}

// A disc in a drive that is not mounted (here an image in the drive's place)
// is read through the disc library: its label, its VOB files, and their
// conversion.
TEST_F(SelectDVD, ADiscThatIsNotMountedIsListedAndConvertedThroughTheDiscLibrary) {
  QString log;
  ASSERT_TRUE(testing_support::MakeDvdClip(discs("clip.mpg"), {.seconds = 3}, &log))
      << log.toStdString();
  ASSERT_EQ(testing_support::AuthorDvd(discs("disc"), {.titles = {{{discs("clip.mpg")}}}}), "");
  ASSERT_EQ(testing_support::MakeDiscImage(discs("disc"), discs("disc.iso"), "NOT_MOUNTED"), "");
  const QString device = system.AddBlockDevice("sr0");
  // Replaces the fake device node with the image's bytes. The drive stays unmounted, so its root
  // is the device path and IsDiscFolder reports it as not a folder.
  ASSERT_TRUE(QFile::remove(device) && QFile::copy(discs("disc.iso"), device));

  const auto dialog = MakeDialog();
  EXPECT_EQ(Entries(*dialog->CBDriveList), QStringList({device + "[NOT_MOUNTED]"}));
  EXPECT_EQ(Entries(*dialog->LBChapter), QStringList({"VTS_01_1"}));

  TempFolder out;
  discloom::TFormMain window(prompts);
  window.ConvertRun.SetConverterFolder(testing_support::BuiltProgramFolder());
  window.EditSaveDir->setText(out.Path() + "/");
  dialog->BtnSelectAllClick();
  dialog->AddSelectedChapters(window.ConvertList);
  window.RefreshFileList();
  ASSERT_EQ(window.ConvertList.Count(), 1);
  // The source path is the device path followed by the file's path on the disc.
  EXPECT_EQ(window.ConvertList.GetConvertInfo(0).SourceFileName, device + "/VIDEO_TS/VTS_01_1.VOB");
  EXPECT_EQ(window.ListViewConvertFile->item(0, 0)->text(), "VTS_01_1.VOB");

  prompts.ExpectMessage();
  window.BtnConvertClick();
  EXPECT_EQ(prompts.Shown().back().text, "変換が完了しました");
  const QString output = out("VTS_01_1.mpg");
  EXPECT_EQ(testing_support::Probe(output, "stream=codec_name", "v:0"), "mpeg1video");
  // The converted length must be within 0.2 seconds of the 3-second clip.
  EXPECT_NEAR(testing_support::Probe(output, "format=duration").toDouble(), 3.0, 0.2);

  // Without a readable disc, the drive asks for one.
  QFile::resize(device, 0);
  Activate(*dialog);
  prompts.ExpectMessage();
  dialog->BtnRefreshChapterListClick();
  EXPECT_EQ(Entries(*dialog->CBDriveList), QStringList({device + "[]"}));
  EXPECT_TRUE(Entries(*dialog->LBChapter).isEmpty());
  EXPECT_EQ(prompts.Shown().back().text, "ドライブにディスクを挿入してください");
}

}  // namespace
