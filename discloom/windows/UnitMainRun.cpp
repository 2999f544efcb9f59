// The main window's side of a conversion run: the questions and messages
// around it and what the window shows while ConvertRun works.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "discloom/core/DiscSource.h"
#include "discloom/core/ZoConvertInfo.h"
#include "discloom/windows/Captions.h"
#include "discloom/windows/UnitMain.h"
#include "platform/prompts/Prompts.h"

namespace discloom {
namespace {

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
  const QString damaged = DamagedSummary();
  if (failed == 0 && damaged.isEmpty()) {
    prompts_.ShowMessage(QStringLiteral("変換が完了しました"), kInformation,
                         platform::PromptIcon::None);
  } else if (failed == 0) {
    prompts_.ShowMessage(QStringLiteral("変換が終わりました。") + damaged, kInformation,
                         platform::PromptIcon::Warning);
  } else {
    prompts_.ShowMessage(FailedSummary(failed) + damaged, kInformation,
                         platform::PromptIcon::Warning);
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

QString TFormMain::DamagedSummary() const {
  QStringList names;
  for (int i = 0; i < ConvertList.Count(); ++i) {
    const ZoConvertInfoObject& item = ConvertList.GetConvertInfo(i);
    if (item.State == TConvertState::csConverted && !item.DamageNote.isEmpty())
      names << ItemCaption(item);
  }
  if (names.isEmpty()) return QString();
  QString text =
      QStringLiteral("\n%1 件の動画は元の動画に壊れた部分があり、出力に欠けがあるかもしれません。")
          .arg(names.size());
  for (qsizetype i = 0; i < names.size() && i < kFailuresListed; ++i) text += u'\n' + names[i];
  if (names.size() > kFailuresListed)
    text += QStringLiteral("\n（ほか %1 件）").arg(names.size() - kFailuresListed);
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
