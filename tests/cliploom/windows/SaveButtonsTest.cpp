// The main window's save buttons over the fake converter: what they refuse,
// what they take from the output settings, the job they run in the progress
// window and how a failed one ends, whatever the preview's state; and the
// main window's refusal to close while a job runs.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "tests/support/WaitUntil.h"

#include "cliploom/windows/UnitFormConfig.h"
#include "cliploom/windows/UnitFormStatus.h"
#include "platform/ui/PictureButton.h"
#include "tests/cliploom/windows/FakeEditor.h"

namespace {

using testing_support::ScopedEnvironment;

class SaveButtons : public testing_support::FakeEditor {
 protected:
  SaveButtons() {
    config.DesktopDir = desktop.Path() + "/";
    window->AttachSaveWindows(config, status);
    window->JointJob.SetConverterFolder(programs.Path());
  }

  // Presses convert in the settings dialog once it shows, after `choose`.
  void ConvertWhenAsked(const std::function<void()>& choose = [] {}) {
    QTimer::singleShot(0, &config, [this, choose] {
      choose();
      config.BtnConvert->click();
    });
  }

  testing_support::TempFolder desktop;
  cliploom::TFormConfig config{prompts};
  cliploom::TFormStatus status{prompts, window.get()};
};

TEST_F(SaveButtons, WithoutCandidatesBothSay) {
  prompts.ExpectMessage();
  prompts.ExpectMessage();
  window->pngBtnIndividuallySave->click();
  window->pngBtnJointSave->click();
  EXPECT_EQ(ShownTexts(), QStringList(2, "変換対象がリストにありません"));
  EXPECT_FALSE(status.isVisible());
}

TEST_F(SaveButtons, EachSaveRunsItsJobWithTheChosenSettings) {
  Load(programs.Touch("旅行.mpg", "source"));
  AddCandidate(1000, 3000);
  AddCandidate(5000, 6500);
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "write");

  ConvertWhenAsked([this] { config.RBMP4->click(); });
  window->pngBtnIndividuallySave->click();
  EXPECT_EQ(status.LabelStatus->text(), "全ての処理が完了しました");
  EXPECT_TRUE(QFile::exists(desktop("旅行.mp4")));
  EXPECT_TRUE(QFile::exists(desktop("旅行(1).mp4")));
  EXPECT_TRUE(status.isVisible());
  EXPECT_FALSE(window->isEnabled());
  status.BtnClose->click();
  EXPECT_TRUE(window->isEnabled());

  ConvertWhenAsked();
  window->pngBtnJointSave->click();
  EXPECT_EQ(status.LabelStatus->text(), "全ての処理が完了しました");
  EXPECT_TRUE(QFile::exists(desktop("新しい動画.mp4")));
  EXPECT_EQ(window->JointMovInfoManager.Settings.SaveFileName, "新しい動画.mp4");
  EXPECT_EQ(window->JointMovInfoManager.Settings.SaveDir, desktop.Path() + "/");
  EXPECT_EQ(window->JointMovInfoManager.Settings.MovWidth, 640);
}

TEST_F(SaveButtons, AFailedSaveSaysWhichCandidateAndWhyAndOffersNoFolder) {
  const QString source = programs.Touch("旅行.mpg", "source");
  Load(source);
  AddCandidate(1000, 3000);
  // The preview's device has gone (a failed load): saving still works.
  device.openError = 263;
  prompts.ExpectMessage();
  Load(programs.Touch("壊れた.mpg", "x"));
  QFile::remove(source);
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT", "write");
  prompts.ExpectMessage();

  ConvertWhenAsked();
  window->pngBtnIndividuallySave->click();

  EXPECT_EQ(status.LabelStatus->text(), "1件中1件を保存できませんでした");
  EXPECT_FALSE(status.BtnOpenDir->isEnabled());
  EXPECT_TRUE(status.BtnClose->isEnabled());
  EXPECT_EQ(ShownTexts().last(),
            "1件中1件を保存できませんでした\n\n旅行.mpg(1/1)：変換元の動画が見つかりません");
  EXPECT_TRUE(QDir(desktop.Path()).isEmpty());
}

TEST_F(SaveButtons, TheMainWindowRefusesToCloseWhileAJobRunsAndOwnsTheProgressWindow) {
  EXPECT_EQ(status.parentWidget(), window.get());
  Load(programs.Touch("旅行.mpg", "source"));
  AddCandidate(1000, 3000);
  window->show();
  ScopedEnvironment script("FAKE_CONVERTER_SCRIPT",
                           "out:frame=   10 time=0.20 bitrate=1\\r\nsleep:300\nwrite");
  bool refused = false;
  QTimer::singleShot(0, &config, [this] { config.BtnConvert->click(); });
  // Once the job's converter runs, the user closes the main window.
  QObject::connect(&window->JointJob, &cliploom::TZoJointJob::ProgressChanged, window.get(), [&] {
    if (refused) return;
    EXPECT_TRUE(status.isEnabled());
    EXPECT_TRUE(status.isVisible());
    prompts.ExpectMessage();
    refused = !window->close();
  });

  window->pngBtnIndividuallySave->click();

  EXPECT_TRUE(refused);
  EXPECT_EQ(ShownTexts().last(), "保存中は終了できません。キャンセルしてから終了してください。");
  EXPECT_EQ(status.LabelStatus->text(), "全ての処理が完了しました");
  EXPECT_TRUE(window->close());
}

}  // namespace
