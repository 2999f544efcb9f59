/*
 * Tests the prompt helpers: the conversion of "description|patterns" file filters into the
 * toolkit's form, RunGuarded's report of an exception, and FileDialogMemory, which remembers
 * dialog size and the last opened folder and names file types and dates for a Japanese user.
 * ScriptedPrompts records each message shown, so the tests read back its text and icon.
 */
#include "platform/prompts/Prompts.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QStyleOptionViewItem>
#include <stdexcept>

#include "platform/ui/FileDialogLook.h"

#include "platform/ui/ErrorReport.h"
#include "platform/ui/QtPrompts.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

// Each "description|patterns" pair becomes "description (patterns)", with semicolons or commas
// turned into spaces, a trailing semicolon dropped, and pairs joined by ";;". A bracketed pattern
// list already in the description is dropped so the list appears once.
TEST(ToolkitFileFilter, TranslatesDescriptionAndPatterns) {
  const struct {
    QString in, out;
  } cases[] = {
      // A description's own pattern list is shown once, by the toolkit.
      {"動画ファイル(*.VOB)|*.VOB", "動画ファイル (*.VOB)"},
      {"動画ファイル(*.mpg,*.mpeg,*.wmv,*.avi)|*.mpg;*.mpeg;*.wmv;*.avi;",
       "動画ファイル (*.mpg *.mpeg *.wmv *.avi)"},
      {"MPEG1 (*.mpg)|*.mpg", "MPEG1 (*.mpg)"},
      {"動画ファイル|*.mpg;*.mpeg|すべて|*", "動画ファイル (*.mpg *.mpeg);;すべて (*)"},
      // Words in brackets that are no pattern list stay.
      {"DVD (ISO 9660)|*.iso", "DVD (ISO 9660) (*.iso)"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ToolkitFileFilter(c.in), c.out);
}

TEST(RunGuarded, ReportsTheErrorTextAndStops) {
  testing_support::ScriptedPrompts prompts;
  prompts.ExpectMessage();
  bool ran = false;
  // RunGuarded runs the function, catches what it throws and shows the exception text as an error
  // prompt instead of letting it escape.
  platform::RunGuarded(prompts, [&] {
    ran = true;
    throw std::runtime_error("lib/ffmpeg doesn't exist.");
  });
  EXPECT_TRUE(ran);
  ASSERT_EQ(prompts.Shown().size(), 1u);
  EXPECT_EQ(prompts.Shown()[0].text, "lib/ffmpeg doesn't exist.");
  EXPECT_EQ(prompts.Shown()[0].icon, platform::PromptIcon::Error);
}

TEST(FileDialogMemory, KeepsSizeAndLastOpenedFolderAndNamesTypesInJapanese) {
  testing_support::TempFolder folder;
  const QString file = folder.Touch("VTS_01_1.VOB");
  // Folders are named フォルダー and files by their upper-case extension, as in "VOB ファイル".
  const platform::JapaneseFileTypes types;
  EXPECT_EQ(types.type(QFileInfo(folder.Path())), "フォルダー");
  EXPECT_EQ(types.type(QFileInfo(file)), "VOB ファイル");

  platform::FileDialogMemory memory;
  // Before any file is opened, OpenFolder gives back the folder it is handed.
  EXPECT_EQ(memory.OpenFolder("/home/me/Documents/"), "/home/me/Documents/");
  {
    QFileDialog dialog;
    // A first Prepare sets kFirstSize and installs the Japanese type names as the dialog's icon
    // provider.
    memory.Prepare(dialog);
    EXPECT_EQ(dialog.size(), platform::FileDialogMemory::kFirstSize);
    EXPECT_EQ(dialog.iconProvider()->type(QFileInfo(file)), "VOB ファイル");
    dialog.resize(1000, 700);
    // Remember stores the size the dialog has when closed; the next Prepare applies it.
    memory.Remember(dialog);
  }
  memory.RememberOpened(file);
  QFileDialog again;
  memory.Prepare(again);
  EXPECT_EQ(again.size(), QSize(1000, 700));
  // After RememberOpened, OpenFolder gives the folder of that file in place of the default.
  EXPECT_EQ(memory.OpenFolder("/home/me/Documents/"), QFileInfo(file).absolutePath());
}

// The date column in the program's locale, whatever the system's.
TEST(FileDialogMemory, WritesDatesInTheProgramsLocale) {
  // Derives a local struct only to make the protected initStyleOption callable here.
  struct Dates : platform::JapaneseDates {
    using platform::JapaneseDates::initStyleOption;
  } dates;
  const QLocale before;
  // The default locale is switched to Japanese and restored at the end, since it is process-wide.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  testing_support::TempFolder folder;
  const QString file = folder.Touch("VTS_01_1.VOB");
  QFileSystemModel model;
  bool loaded = false;
  QObject::connect(&model, &QFileSystemModel::directoryLoaded, &model, [&] { loaded = true; });
  model.setRootPath(folder.Path());
  // QFileSystemModel loads folders in the background; index(file) is empty until directoryLoaded
  // fires.
  ASSERT_TRUE(testing_support::WaitUntil([&] { return loaded; }));
  // Column 3 of QFileSystemModel is the last-modified date.
  const QModelIndex date = model.index(file).siblingAtColumn(3);
  QStyleOptionViewItem option;
  dates.initStyleOption(&option, date);
  // The expected text is year/month/day with an hour without a leading zero, as in "2024/03/05
  // 9:07".
  EXPECT_EQ(option.text, model.lastModified(date).toString("yyyy/MM/dd H:mm"));
  QLocale::setDefault(before);
}

}  // namespace
