// The main window's save buttons over the fake converter: what they refuse,
// what they take from the output settings, and the job they run in the
// progress window.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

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

}  // namespace
