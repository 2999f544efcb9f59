// The progress window: its setters, the cancel question, opening the save
// folder, and that it keeps the main window disabled and itself open while a
// job runs.
#include "cliploom/windows/UnitFormStatus.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "tests/cliploom/windows/TabChain.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/WaitUntil.h"

namespace {

using cliploom::TFormStatus;
using testing_support::ScriptedPrompts;

class FormStatus : public ::testing::Test {
 protected:
  FormStatus() {
    mainWindow.show();
    status.OpenFolder = [this](const QString& folder) { opened << folder; };
  }

  ScriptedPrompts prompts;
  QWidget mainWindow;
  TFormStatus status{prompts, &mainWindow};
  QStringList opened;
};

TEST_F(FormStatus, SettersMoveTheBarAndTheButtons) {
  status.SetProgressRange(5, 10);
  status.SetProgress(8);
  EXPECT_EQ(status.ProgressBarStatus->value(), 8);
  status.ResetProgress();
  EXPECT_EQ(status.ProgressBarStatus->value(), 5);
  status.SetProgressRange(0, 0);
  EXPECT_EQ(status.ProgressBarStatus->value(), 0);
  // Millisecond ranges of long runs pass 16 bits.
  status.SetProgressRange(0, 3'600'000);
  status.SetProgress(2'000'000);
  EXPECT_EQ(status.ProgressBarStatus->value(), 2'000'000);

  status.SetStatus("動画の結合を行っています");
  EXPECT_EQ(status.LabelStatus->text(), "動画の結合を行っています");
  status.SetFinished(false);
  EXPECT_TRUE(status.BtnCancel->isEnabled());
  EXPECT_FALSE(status.BtnClose->isEnabled());
  status.SetFinished(true);
  EXPECT_FALSE(status.BtnCancel->isEnabled());
  EXPECT_TRUE(status.BtnClose->isEnabled());

  status.SetSaveDir("/出力/");
  status.SetOpenDirEnabled(true);
  status.BtnOpenDir->click();
  EXPECT_EQ(opened, QStringList{"/出力/"});
}

TEST_F(FormStatus, CancelIsAskedAndStaysThroughAnotherShowing) {
  status.SetFinished(false);
  status.show();
  prompts.ExpectYesNo(false);
  status.BtnCancel->click();
  EXPECT_FALSE(status.Cancelled);
  prompts.ExpectYesNo(true);
  status.BtnCancel->click();
  EXPECT_TRUE(status.Cancelled);
  ASSERT_EQ(prompts.Shown().size(), 2u);
  EXPECT_EQ(prompts.Shown()[0].text, "キャンセルしてよろしいですか？");
  EXPECT_EQ(prompts.Shown()[0].caption, "確認");

  // Only a job's start clears it (SaveButtons), not a showing.
  status.hide();
  status.show();
  EXPECT_TRUE(status.Cancelled);
}

TEST_F(FormStatus, EnterPressesTheFocusedButtonOnly) {
  status.SetFinished(false);
  status.SetOpenDirEnabled(true);
  status.show();
  status.BtnOpenDir->setFocus();
  QTest::keyClick(&status, Qt::Key_Return);
  EXPECT_EQ(opened, QStringList{""});
  status.BtnCancel->setFocus();
  prompts.ExpectYesNo(true);
  QTest::keyClick(&status, Qt::Key_Enter);
  EXPECT_TRUE(status.Cancelled);
  EXPECT_TRUE(status.isVisible());
}

TEST_F(FormStatus, ClosesOnlyOnceFinishedAndGivesTheMainWindowBack) {
  // Owned by the main window, so kept in front of it, and usable while the
  // main window is disabled.
  EXPECT_EQ(status.parentWidget(), &mainWindow);
  EXPECT_TRUE(status.isWindow());
  status.SetFinished(false);
  status.show();
  EXPECT_FALSE(mainWindow.isEnabled());
  EXPECT_TRUE(status.isEnabled());
  EXPECT_TRUE(status.BtnCancel->isEnabled());

  status.close();
  QTest::keyClick(&status, Qt::Key_Escape);
  EXPECT_TRUE(status.isVisible());
  EXPECT_FALSE(mainWindow.isEnabled());

  status.SetFinished(true);
  status.BtnClose->click();
  EXPECT_FALSE(status.isVisible());
  EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(FormStatus, CaptionsGeometryAndTabOrder) {
  EXPECT_EQ(status.windowTitle(), "状況");
  EXPECT_EQ(status.size(), QSize(465, 93));
  struct Control {
    QWidget* widget;
    QRect geometry;
    QString caption;
  };
  const Control controls[] = {
      {status.ProgressBarStatus, {8, 12, 449, 17}, ""},
      // Four pixels taller than its 12 so that descenders show.
      {status.LabelStatus, {8, 34, 449, 16}, ""},
      {status.BtnCancel, {107, 55, 75, 25}, "キャンセル"},
      {status.BtnOpenDir, {195, 55, 75, 25}, "保存先を開く"},
      {status.BtnClose, {283, 55, 75, 25}, "閉じる"},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.caption.toStdString());
    EXPECT_EQ(c.widget->parentWidget(), &status);
    EXPECT_EQ(c.widget->geometry(), c.geometry);
    if (!c.caption.isEmpty()) EXPECT_EQ(c.widget->property("text").toString(), c.caption);
  }
  EXPECT_EQ(testing_support::TabChain(status.BtnClose),
            QList<QWidget*>({status.BtnClose, status.BtnOpenDir, status.BtnCancel}));
}

// The save folder through the real opener: one that is missing or fails (no
// file browser on the desktop) is said, naming the folder.
TEST(FormStatusOpener, AFolderThatCannotBeOpenedIsSaid) {
  for (const QString& opener : {QStringLiteral("false"), QStringLiteral("/nonexistent/opener")}) {
    ScriptedPrompts prompts;
    QWidget mainWindow;
    TFormStatus status{prompts, &mainWindow};
    status.SaveFolderOpener().SetProgram(opener);
    status.SetSaveDir("/出力/");
    status.SetOpenDirEnabled(true);
    prompts.ExpectMessage();
    status.BtnOpenDir->click();
    ASSERT_TRUE(testing_support::WaitUntil([&] { return !prompts.Shown().empty(); }))
        << opener.toStdString();
    EXPECT_EQ(prompts.Shown()[0].text, "保存先のフォルダー「/出力/」を開けませんでした。");
    EXPECT_EQ(prompts.Shown()[0].caption, QCoreApplication::applicationName());
  }
}

}  // namespace
