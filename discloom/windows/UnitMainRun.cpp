// The main window's side of a conversion run: the questions and messages
// around it and what the window shows while ConvertRun works.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "discloom/core/DiscSource.h"
#include "discloom/core/ZoConvertInfo.h"
#include "discloom/windows/UnitMain.h"
#include "platform/ui/Prompts.h"

namespace discloom {
namespace {

const QString kInformation = QStringLiteral("情報");
// The end of a run names at most this many failed files with their reasons.
constexpr int kFailuresListed = 10;

}  // namespace

void TFormMain::BtnConvertClick() {
  if (HasFinished()) {
    prompts_.ShowMessage(QStringLiteral("変換完了した動画はリストから削除されます"), kInformation,
                         platform::PromptIcon::None);
  }
  RemoveFinished();
  if (ConvertList.Count() == 0) {
    prompts_.ShowMessage(QStringLiteral("変換する動画をリストに追加してください"), kInformation,
                         platform::PromptIcon::None);
    return;
  }
  ConvertRun.Run(EditSaveDir->text(), CBOpenDir->isChecked());
}

void TFormMain::PngBtnConvertCancelClick() {
  if (!prompts_.AskYesNo(QStringLiteral("変換を中止してよろしいですか？"), QStringLiteral("確認"),
                         platform::PromptIcon::None)) {
    return;
  }
  ConvertRun.Cancel();
}

void TFormMain::ConvertFinished(bool openSaveDir, int failed) {
  RestoreWindow();
  if (failed == 0) {
    prompts_.ShowMessage(QStringLiteral("変換が完了しました"), kInformation,
                         platform::PromptIcon::None);
  } else {
    prompts_.ShowMessage(FailedSummary(failed), kInformation, platform::PromptIcon::Warning);
  }
  if (openSaveDir && OpenFolder) OpenFolder(ConvertList.SaveDir);
}

QString TFormMain::FailedSummary(int failed) const {
  QString text =
      QStringLiteral("変換が終わりました。%1 件の動画を変換できませんでした。").arg(failed);
  int listed = 0;
  for (int i = 0; i < ConvertList.Count(); ++i) {
    const ZoConvertInfoObject& item = ConvertList.GetConvertInfo(i);
    if (item.State != TConvertState::csFailed) continue;
    if (listed++ == kFailuresListed) {
      text += QStringLiteral("\n（ほか %1 件）").arg(failed - kFailuresListed);
      break;
    }
    text += QStringLiteral("\n") + ItemCaption(item) + QStringLiteral("：") + item.FailureReason;
  }
  return text;
}

void TFormMain::SaveFolderRefused(const QString& folder) {
  prompts_.ShowMessage(QStringLiteral("保存先のフォルダを作成できません。\n%1\n"
                                      "保存先を選び直してください。")
                           .arg(folder),
                       kInformation, platform::PromptIcon::Warning);
}

void TFormMain::ShowSituation() { LblSituation->setText(ConvertRun.SituationText()); }

void TFormMain::RestoreWindow() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

}  // namespace discloom
