// The main window's save buttons: the output settings, then the job in the
// progress window; and the window's refusal to close while a job runs.

#include <QCloseEvent>
#include <QFileInfo>
#include <exception>

#include "cliploom/windows/UnitFormConfig.h"
#include "cliploom/windows/UnitFormMain.h"
#include "cliploom/windows/UnitFormStatus.h"
#include "common/PathNames.h"
#include "platform/prompts/Prompts.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/PictureButton.h"

namespace cliploom {

// Wires the main window's two save buttons to handlers that share one path: check that the list
// has entries, stop the preview, ask the settings window for output settings, copy them into
// JointMovInfoManager.Settings and start JointJob through RunSaveJob. AttachSaveWindows stores the
// settings and status windows and attaches the status window to the same JointJob, so it must run
// before either button can be clicked. While JointJob runs, closeEvent keeps the main window open.
void TFormMain::AttachSaveWindows(TFormConfig& formConfig, TFormStatus& formStatus) {
  FormConfig = &formConfig;
  FormStatus = &formStatus;
  OnClick(pngBtnIndividuallySave, &TFormMain::pngBtnIndividuallySaveClick);
  OnClick(pngBtnJointSave, &TFormMain::pngBtnJointSaveClick);
  formStatus.AttachJob(JointJob);
}

void TFormMain::pngBtnIndividuallySaveClick() {
  // An empty list stops here, before the preview is touched or the settings window opens.
  if (JointMovInfoManager.Count() < 1) {
    Notice(QStringLiteral("変換対象がリストにありません"));
    return;
  }
  // The preview stops even if the user then cancels the settings window.
  StopPreviewForSave();
  // Any answer other than kConvert returns with Settings left as they were.
  if (FormConfig->ShowSettings(false) != TFormConfig::kConvert) return;
  JobSettings& settings = JointMovInfoManager.Settings;
  settings.SaveDir = FormConfig->GetSavePath();
  settings.ChangeSize = FormConfig->GetChangeSize();
  settings.MovWidth = FormConfig->GetMovWidth();
  settings.MovHeight = FormConfig->GetMovHeight();
  settings.MovType = FormConfig->GetMovType();
  // Only this path copies ChangeSize; SaveDir is taken as the settings window gives it.
  settings.SaveMode = TSaveMode::smIndividually;
  RunSaveJob();
}

void TFormMain::pngBtnJointSaveClick() {
  if (JointMovInfoManager.Count() < 1) {
    Notice(QStringLiteral("変換対象がリストにありません"));
    return;
  }
  StopPreviewForSave();
  QStringList sources;
  // In joint mode the settings window is shown the source list.
  for (int i = 0; i < SorceMovList.Count(); ++i) sources << SorceMovList.Get(i);
  if (FormConfig->ShowSettings(true, sources) != TFormConfig::kConvert) return;
  const QString target = FormConfig->GetSavePath();
  JobSettings& settings = JointMovInfoManager.Settings;
  // The joint target is one file path, split in two: "/home/v/out.mpg" gives SaveDir "/home/v/"
  // and SaveFileName "out.mpg".
  settings.SaveDir = common::WithTrailingDelimiter(QFileInfo(target).path());
  settings.SaveFileName = common::FileNamePart(target);
  settings.MovWidth = FormConfig->GetMovWidth();
  settings.MovHeight = FormConfig->GetMovHeight();
  settings.MovType = FormConfig->GetMovType();
  settings.SaveMode = TSaveMode::smJoint;
  RunSaveJob();
}

void TFormMain::StopPreviewForSave() {
  // A preview that failed to load, or never was, has nothing to stop.
  if (MediaPlayerPreview->IsOpen()) MediaPlayerPreview->Stop();
}

void TFormMain::closeEvent(QCloseEvent* event) {
  if (!JointJob.IsRunning()) {
    event->accept();
    return;
  }
  // The close is refused before the notice, so the window stays open however the notice ends.
  event->ignore();
  platform::RunGuarded(prompts_, [this] {
    Notice(QStringLiteral("保存中は終了できません。キャンセルしてから終了してください。"));
  });
}

void TFormMain::RunSaveJob() {
  // Set on every run after the mode's own settings, so both save paths share the work folder and
  // the converter path.
  JointMovInfoManager.Settings.WorkDir = common::WithTrailingDelimiter(WorkDir);
  JointMovInfoManager.Settings.ConverterPath = QStringLiteral("lib/ffmpeg");
  JointJob.RunJob(JointMovInfoManager);
}

}  // namespace cliploom
