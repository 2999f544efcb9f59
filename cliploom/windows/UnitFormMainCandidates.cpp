// The main window's cut candidates: the strip of thumbnails and the buttons
// that move, delete and play a candidate.
#include <QListWidget>
#include <QScrollArea>
#include <QTimer>
#include <memory>

#include "cliploom/core/TargetMovStrip.h"
#include "cliploom/windows/UnitFormMain.h"
#include "platform/prompts/Prompts.h"
#include "platform/ui/TrackBar.h"

namespace cliploom {

void TFormMain::AddTargetMov(const QString& fileName, int startPos, int endPos,
                             const QImage& thumbnail) {
  // The picture first: its index is the one the candidate gets.
  ImageListTargetMov.append(thumbnail);
  JointMovInfoManager.AddJointMovInfo(
      std::make_unique<TZoJointMovInfo>(fileName, startPos, endPos, thumbnail));
}

void TFormMain::MoveTargetMov(int from, int to) {
  JointMovInfoManager.Exchange(from, to);
  ImageListTargetMov.move(from, to);
}

void TFormMain::DeleteTargetMov(int index) {
  JointMovInfoManager.Delete(index);
  ImageListTargetMov.removeAt(index);
}

int TFormMain::SelectedTargetMov() const {
  const QList<QListWidgetItem*> selected = LVTargetMov->selectedItems();
  return selected.isEmpty() ? -1 : LVTargetMov->row(selected.first());
}

void TFormMain::RefreshTargetMovList() {
  LVTargetMov->clear();
  // How far in the first item's picture stands: the margin on either side
  // of each picture in its cell.
  int margin = 0;
  for (int i = 0; i < JointMovInfoManager.Count(); ++i) {
    auto* item =
        new QListWidgetItem(QIcon(QPixmap::fromImage(ImageListTargetMov[i])),
                            TargetMovCaption(JointMovInfoManager.GetJointMovInfo(i)), LVTargetMov);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    if (margin == 0) {
      const QRect cell = LVTargetMov->visualItemRect(item);
      margin = cell.x() + (cell.width() - kThumbnailSize.width()) / 2;
    }
  }
  LVTargetMov->resize(TargetMovListWidth(JointMovInfoManager.Count(), margin,
                                         kThumbnailSize.width(), ScrollBoxTargetMov->width()),
                      LVTargetMov->height());
  LVTargetMov->viewport()->update();
}

void TFormMain::pngBtnTargetMovExchange(int tag) {
  const int i = SelectedTargetMov();
  if (i < 0) {
    Notice(QStringLiteral("移動対象をリストから選択してください"));
    return;
  }
  if ((i == 0 && tag == 1) || (i == JointMovInfoManager.Count() - 1 && tag != 1)) {
    Notice(QStringLiteral("これ以上移動できません"));
    return;
  }
  const int j = tag == 1 ? i - 1 : i + 1;
  MoveTargetMov(i, j);
  RefreshTargetMovList();
  LVTargetMov->item(j)->setSelected(true);
}

void TFormMain::pngBtnTargetMovDelClick() {
  const int i = SelectedTargetMov();
  if (i < 0) {
    Notice(QStringLiteral("削除対象をリストから選択してください"));
    return;
  }
  if (!prompts_.AskYesNo(QStringLiteral("選択した動画をリストから削除しますか？"),
                         QStringLiteral("確認"), platform::PromptIcon::None)) {
    return;
  }
  DeleteTargetMov(i);
  RefreshTargetMovList();
}

void TFormMain::pngBtnPlayTargetMovClick() {
  const int i = SelectedTargetMov();
  if (i < 0) {
    Notice(QStringLiteral("再生対象をリストから選択してください"));
    return;
  }
  const TZoJointMovInfo& info = JointMovInfoManager.GetJointMovInfo(i);
  const int startPos = info.StartPos;
  const int endPos = info.EndPos;
  // A source that cannot be opened any more throws to the general error
  // report; the candidate stays.
  OpenPreviewMov(info.FileName);
  SetCutMarks(startPos, endPos);
  TrackBarPreview->setValue(startPos / 1000);
  MediaPlayerPreview->SetPosition(startPos);
  MediaPlayerPreview->Play();
  TimerPlayCutZone->start();
}

void TFormMain::LVTargetMovDblClick() { pngBtnPlayTargetMovClick(); }

}  // namespace cliploom
