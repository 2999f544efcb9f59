// The output settings dialog through its handlers and the Prompts seam: the
// two modes' showings, the format and size choices, the save path pickers,
// and what the convert button refuses or asks before it lets a save go.
#include "cliploom/windows/UnitFormConfig.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/cliploom/windows/TabChain.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempFolder.h"

namespace {

using cliploom::TFormConfig;
using cliploom::TMovType;
using testing_support::PromptKind;
using testing_support::ScriptedPrompts;
using testing_support::TempFolder;

// A fixture that drives the settings dialog modally, with a temporary folder standing in for the
// desktop.
class FormConfig : public ::testing::Test {
 protected:
  // The trailing slash is needed because the dialog uses this text as the folder of its save path
  // as it stands: the individual mode shows it unchanged.
  FormConfig() { dialog.DesktopDir = desktop.Path() + "/"; }

  // Shows the dialog as a save does, does `inside` while it shows, and
  // returns its result; a dialog still open after `inside` is cancelled.
  int Show(bool joint, const std::function<void()>& inside, const QStringList& sources = {}) {
    // The zero-delay timer is queued before ShowSettings blocks, so `inside` runs within the
    // dialog's modal loop. That is also why capturing by reference stays valid.
    QTimer::singleShot(0, &dialog, [&] {
      inside();
      // A dialog left open is cancelled so that ShowSettings returns instead of hanging the test,
      // and stayedOpen records that this happened.
      if (dialog.isVisible()) {
        stayedOpen = true;
        dialog.BtnCancel->click();
      }
    });
    // Reset here, before the show, because the queued lambda only runs once the dialog is showing.
    stayedOpen = false;
    return dialog.ShowSettings(joint, sources);
  }

  QStringList Texts() const {
    QStringList texts;
    for (const auto& shown : prompts.Shown()) texts << shown.text;
    return texts;
  }

  TempFolder desktop;
  ScriptedPrompts prompts;
  TFormConfig dialog{prompts};
  bool stayedOpen = false;
};

// A joint save gets a full file path whose extension follows the format buttons, with sizing
// forced on. An individual save gets the folder alone, with sizing optional.
TEST_F(FormConfig, ShowingsOfBothModesSetPathAndSizeAndKeepFormatAndValues) {
  Show(true, [&] {
    EXPECT_EQ(dialog.EditSavePath->text(), desktop("新しい動画.mpg"));
    EXPECT_TRUE(dialog.CBChangeMovSize->isChecked());
    EXPECT_FALSE(dialog.CBChangeMovSize->isEnabled());
    EXPECT_TRUE(dialog.SEMovWidth->isEnabled());
    EXPECT_EQ(dialog.GetMovWidth(), 640);
    EXPECT_EQ(dialog.GetMovHeight(), 480);
    dialog.RBMP4->click();
    EXPECT_EQ(dialog.EditSavePath->text(), desktop("新しい動画.mp4"));
    EXPECT_EQ(dialog.GetMovType(), TMovType::mtMP4);
    dialog.RBFLV->click();
    EXPECT_EQ(dialog.EditSavePath->text(), desktop("新しい動画.flv"));
    // This pins FLV's numeric value of the enum at 1.
    EXPECT_EQ(static_cast<int>(dialog.GetMovType()), 1);
    dialog.SEMovWidth->setValue(320);
  });

  Show(false, [&] {
    EXPECT_EQ(dialog.EditSavePath->text(), desktop.Path() + "/");
    EXPECT_FALSE(dialog.CBChangeMovSize->isChecked());
    EXPECT_TRUE(dialog.CBChangeMovSize->isEnabled());
    EXPECT_FALSE(dialog.SEMovWidth->isEnabled());
    // Checking the size box enables both size fields.
    dialog.CBChangeMovSize->click();
    EXPECT_TRUE(dialog.SEMovWidth->isEnabled());
    EXPECT_TRUE(dialog.SEMovHeight->isEnabled());
    dialog.RBMPG->click();
    // In the individual mode the folder-only path carries no extension, so changing the format
    // leaves it alone.
    EXPECT_EQ(dialog.EditSavePath->text(), desktop.Path() + "/");
  });

  // A joint save after an individual one: the path is the default again, the
  // format and the sizes are those last used.
  Show(true, [&] {
    EXPECT_EQ(dialog.EditSavePath->text(), desktop("新しい動画.mpg"));
    EXPECT_EQ(dialog.GetMovType(), TMovType::mtMPG);
    EXPECT_EQ(dialog.GetMovWidth(), 320);
  });
}

TEST_F(FormConfig, PickersSetThePathAndACancelLeavesIt) {
  // The scripted answers are used in order: a file name holding a space and quotes, a cancel, a
  // folder, and a cancel.
  prompts.ExpectSaveFile(desktop("旅行 \"夏\".mpeg"));
  prompts.ExpectSaveFile(std::nullopt);
  prompts.ExpectChooseFolder(desktop("出力"));
  prompts.ExpectChooseFolder(std::nullopt);
  Show(true, [&] {
    // Going to MP4 and back ensures the save picker is offered the MPG filter that belongs to the
    // current format.
    dialog.RBMP4->click();
    dialog.RBMPG->click();
    dialog.BtnSelSavePath->click();
    EXPECT_EQ(dialog.EditSavePath->text(), desktop("旅行 \"夏\".mpeg"));
    dialog.BtnSelSavePath->click();
    EXPECT_EQ(dialog.EditSavePath->text(), desktop("旅行 \"夏\".mpeg"));
  });
  Show(false, [&] {
    dialog.BtnSelSavePath->click();
    // A chosen folder gets a trailing slash appended, in keeping with the folder-only path.
    EXPECT_EQ(dialog.EditSavePath->text(), desktop("出力") + "/");
    dialog.BtnSelSavePath->click();
    EXPECT_EQ(dialog.EditSavePath->text(), desktop("出力") + "/");
  });
  // Four pickers were shown, two for a file and two for a folder, and no other message.
  ASSERT_EQ(prompts.Shown().size(), 4u);
  EXPECT_EQ(prompts.Shown()[0].text, "動画ファイル|*.mpg;*.mpeg");
  // The file picker's caption slot holds the current save path.
  EXPECT_EQ(prompts.Shown()[0].caption, desktop("新しい動画.mpg"));
  EXPECT_EQ(prompts.Shown()[2].kind, PromptKind::ChooseFolder);
  EXPECT_EQ(prompts.Shown()[2].text, "保存先を選択してください");
}

TEST_F(FormConfig, ConvertRefusesAnEmptyPathAndAnySpellingOfASource) {
  const QString source = desktop.Touch("動画/a.mpg", "source");
  // A symbolic link gives a third spelling of the same source file.
  QFile::link(source, desktop("link.mpg"));
  const struct {
    const char* name;
    QString target;
    bool refused;
  } cases[] = {
      {"the same text", source, true},
      {"through ..", desktop("動画/../動画/a.mpg"), true},
      {"through a symbolic link", desktop("link.mpg"), true},
      {"another letter case is another file here", desktop("動画/A.mpg"), false},
  };
  for (const auto& c : cases) {
    prompts.Clear();
    prompts.ExpectSaveFile(c.target);
    // A refused target shows one message, then the dialog stays open until the fixture cancels it.
    if (c.refused) prompts.ExpectMessage();
    const int result = Show(true,
                            [&] {
                              dialog.BtnSelSavePath->click();
                              dialog.BtnConvert->click();
                            },
                            {source});
    EXPECT_EQ(result, c.refused ? TFormConfig::kCancel : TFormConfig::kConvert) << c.name;
    EXPECT_EQ(stayedOpen, c.refused) << c.name;
    EXPECT_EQ(Texts().contains("変換元動画リストにあるファイルを上書きすることはできません"),
              c.refused)
        << c.name;
  }
  // None of the refused or accepted saves touched the source's contents.
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "source");

  prompts.Clear();
  prompts.ExpectMessage();
  // With an empty desktop folder, the individual mode starts with an empty path.
  dialog.DesktopDir.clear();
  Show(false, [&] { dialog.BtnConvert->click(); });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(Texts(), QStringList{"保存先を設定してください"});
}

TEST_F(FormConfig, AnExistingTargetIsReplacedOnlyAfterYes) {
  const QString target = desktop.Touch("新しい動画.mpg", "old");
  for (const bool yes : {false, true}) {
    prompts.Clear();
    prompts.ExpectYesNo(yes);
    const int result = Show(true, [&] { dialog.BtnConvert->click(); });
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].text,
              "新しい動画.mpgは既に存在します。\n上書きしてよろしいですか？");
    EXPECT_EQ(prompts.Shown()[0].caption, "確認");
    // The old target is removed only after Yes, and before the dialog returns.
    EXPECT_EQ(QFile::exists(target), !yes);
    EXPECT_EQ(result, yes ? TFormConfig::kConvert : TFormConfig::kCancel);
    EXPECT_EQ(stayedOpen, !yes);
  }
}

TEST_F(FormConfig, SizesArePulledIntoRangeAndTheCloseBoxAlwaysCancels) {
  const int result = Show(true, [&] {
    for (auto [field, typed] : {std::pair{dialog.SEMovWidth, "50"}, {dialog.SEMovHeight, "3000"}}) {
      // Selecting first makes the typed text replace the value instead of adding to it.
      field->selectAll();
      QTest::keyClicks(field, typed);
    }
    dialog.BtnConvert->click();
  });
  EXPECT_EQ(result, TFormConfig::kConvert);
  // The typed 50 is raised to the minimum of 100, and the typed 3000 is cut to the maximum of
  // 2000.
  EXPECT_EQ(dialog.GetMovWidth(), 100);
  EXPECT_EQ(dialog.GetMovHeight(), 2000);

  // Even right after a refused convert, the close box cancels.
  prompts.ExpectMessage();
  // Emptying the folder makes the convert fail, so the close that follows comes right after a
  // refusal.
  dialog.DesktopDir.clear();
  EXPECT_EQ(Show(false,
                 [&] {
                   dialog.BtnConvert->click();
                   dialog.close();
                 }),
            TFormConfig::kCancel);
  EXPECT_FALSE(stayedOpen);
}

TEST_F(FormConfig, AFolderNamedAsTheJoinedFileIsRefusedByName) {
  const QString folder = desktop.MakeFolder("新しい動画.mpg");
  const int result = Show(true, [&] {
    prompts.ExpectMessage();
    dialog.BtnConvert->click();
  });
  EXPECT_NE(result, TFormConfig::kConvert);
  EXPECT_TRUE(stayedOpen);
  // The message names the whole path of the folder.
  EXPECT_EQ(Texts(), QStringList({folder + "はフォルダのため、保存先のファイルにできません"}));
}

TEST_F(FormConfig, EnterPressesTheFocusedButtonOnly) {
  // On a size field Enter presses nothing; on a button it presses that one.
  EXPECT_EQ(Show(true,
                 [&] {
                   dialog.SEMovWidth->setFocus();
                   // Enter in a size field neither converts nor closes the dialog.
                   QTest::keyClick(dialog.SEMovWidth, Qt::Key_Return);
                   EXPECT_TRUE(dialog.isVisible());
                   dialog.BtnConvert->setFocus();
                   QTest::keyClick(dialog.BtnConvert, Qt::Key_Return);
                 }),
            TFormConfig::kConvert);
  EXPECT_FALSE(stayedOpen);
  EXPECT_EQ(Show(false,
                 [&] {
                   dialog.BtnSelSavePath->setFocus();
                   // The Enter on the browse button opens the folder chooser, so a cancel is
                   // scripted for it.
                   prompts.ExpectChooseFolder(std::nullopt);
                   QTest::keyClick(dialog.BtnSelSavePath, Qt::Key_Enter);
                   dialog.BtnCancel->setFocus();
                   QTest::keyClick(dialog.BtnCancel, Qt::Key_Return);
                 }),
            TFormConfig::kCancel);
  EXPECT_FALSE(stayedOpen);
  // The only prompt shown is the chooser, so the Enter on the picker pressed nothing else.
  ASSERT_EQ(prompts.Shown().size(), 1u);
  EXPECT_EQ(prompts.Shown()[0].kind, PromptKind::ChooseFolder);
}

TEST_F(FormConfig, CaptionsGeometryAndTabOrder) {
  EXPECT_EQ(dialog.windowTitle(), "出力設定");
  EXPECT_EQ(dialog.size(), QSize(493, 181));
  struct Control {
    QWidget* widget;
    QWidget* parent;
    QRect geometry;
    QString caption;  // empty: none to check
  };
  const Control controls[] = {
      {dialog.GBSavePath, &dialog, {8, 8, 473, 49}, "保存先"},
      {dialog.EditSavePath, dialog.GBSavePath, {8, 16, 409, 20}, ""},
      {dialog.BtnSelSavePath, dialog.GBSavePath, {424, 14, 41, 25}, "参照"},
      {dialog.GBMovSize, &dialog, {8, 64, 185, 73}, "動画サイズ"},
      {dialog.CBChangeMovSize, dialog.GBMovSize, {8, 16, 121, 17}, "サイズを指定する"},
      {dialog.LblMovWidth, dialog.GBMovSize, {8, 42, 12, 12}, "幅"},
      {dialog.SEMovWidth, dialog.GBMovSize, {24, 38, 57, 21}, ""},
      {dialog.LblMovHeight, dialog.GBMovSize, {88, 42, 21, 12}, "高さ"},
      {dialog.SEMovHeight, dialog.GBMovSize, {112, 38, 57, 21}, ""},
      {dialog.GBMovType, &dialog, {200, 64, 281, 73}, "動画形式"},
      {dialog.RBMPG, dialog.GBMovType, {8, 31, 65, 17}, "MPG"},
      {dialog.RBMP4, dialog.GBMovType, {108, 31, 65, 17}, "MP4"},
      {dialog.RBFLV, dialog.GBMovType, {208, 31, 65, 17}, "FLV"},
      {dialog.BtnConvert, &dialog, {312, 144, 75, 25}, "変換開始"},
      {dialog.BtnCancel, &dialog, {400, 144, 75, 25}, "キャンセル"},
  };
  for (const Control& c : controls) {
    // The trace names the control's class and caption, so a failure shows which row it was.
    SCOPED_TRACE(c.widget->metaObject()->className() + (" " + c.caption.toStdString()));
    EXPECT_EQ(c.widget->parentWidget(), c.parent);
    EXPECT_EQ(c.widget->geometry(), c.geometry);
    if (c.caption.isEmpty()) continue;
    // Group boxes carry their caption in "title", and buttons and labels carry theirs in "text".
    QString text = c.widget->property("title").toString();
    if (text.isEmpty()) text = c.widget->property("text").toString();
    EXPECT_EQ(text, c.caption);
  }
  // The chain starts at the path field and lists focus in tab order through to Cancel.
  EXPECT_EQ(testing_support::TabChain(dialog.EditSavePath),
            QList<QWidget*>({dialog.EditSavePath, dialog.BtnSelSavePath, dialog.CBChangeMovSize,
                             dialog.SEMovWidth, dialog.SEMovHeight, dialog.RBMPG, dialog.RBMP4,
                             dialog.RBFLV, dialog.BtnConvert, dialog.BtnCancel}));
}

}  // namespace
