// The strip of cut candidates: its pictures and captions in candidate order
// through adds, moves and deletes, its width, and playing a candidate.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTimer>

#include "cliploom/core/TargetMovStrip.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TrackBar.h"
#include "tests/cliploom/windows/FakeEditor.h"

namespace {

using testing_support::FakeEditor;

// Every test starts with /d/a.mpg loaded in the window, so the candidates it adds come from that
// file.
class CandidateStrip : public FakeEditor {
 protected:
  CandidateStrip() { Load("/d/a.mpg"); }

  // Selecting an item adds it to the selection without clearing the others, so the random test
  // clears the selection after each move.
  void Select(int item) { window->LVTargetMov->item(item)->setSelected(true); }

  QList<int> Selected() const {
    QList<int> items;
    for (QListWidgetItem* item : window->LVTargetMov->selectedItems())
      items << window->LVTargetMov->row(item);
    return items;
  }

  // Item i shows picture i and candidate i's caption; picture i is candidate
  // i's thumbnail; all items stand in one row of a strip wide enough.
  void ExpectStripMatchesCandidates() {
    const auto& manager = window->JointMovInfoManager;
    QListWidget* strip = window->LVTargetMov;
    ASSERT_EQ(strip->count(), manager.Count());
    ASSERT_EQ(window->ImageListTargetMov.size(), manager.Count());
    for (int i = 0; i < manager.Count(); ++i) {
      const cliploom::TZoJointMovInfo& info = manager.GetJointMovInfo(i);
      EXPECT_EQ(strip->item(i)->text(), cliploom::TargetMovCaption(info)) << i;
      EXPECT_EQ(window->ImageListTargetMov[i], info.Thumbnail) << i;
      // The icon is drawn at 64x64 and its centre pixel is compared with the thumbnail's.
      const QImage shown = strip->item(i)->icon().pixmap(64, 64).toImage();
      EXPECT_EQ(shown.pixel(32, 32), info.Thumbnail.pixel(32, 32)) << i;
      // Every item having the same top as item 0 is what keeps them all in one row.
      EXPECT_EQ(strip->visualItemRect(strip->item(i)).top(),
                strip->visualItemRect(strip->item(0)).top());
    }
    if (manager.Count() > 0) {
      const QRect last = strip->visualItemRect(strip->item(manager.Count() - 1));
      EXPECT_LE(last.right(), strip->width());
    }
    // The strip is either 4 pixels narrower than its scroll box or wider than the box, matching
    // TargetMovListWidth.
    EXPECT_TRUE(strip->width() == window->ScrollBoxTargetMov->width() - 4 ||
                strip->width() > window->ScrollBoxTargetMov->width())
        << strip->width();
  }
};

TEST_F(CandidateStrip, PicturesAndCaptionsFollowTheCandidatesThroughRandomChanges) {
  // The fixed seed makes the 300 steps the same on every run.
  QRandomGenerator random(14);
  int made = 0;
  for (int step = 0; step < 300; ++step) {
    const int count = window->JointMovInfoManager.Count();
    // An empty list always gets an add, since moves and deletes need an item to select.
    const int action = count == 0 ? 0 : int(random.bounded(4));
    if (action == 0) {
      // Each candidate gets a colour and a range of its own.
      ++made;
      // Candidate 1, for example, covers 1000 to 2500 with colour (37, 91, 53).
      AddCandidate(made * 1000, made * 1000 + 1500,
                   qRgb((made * 37) % 256, (made * 91) % 256, (made * 53) % 256));
      ASSERT_EQ(window->JointMovInfoManager.Count(), count + 1);
      EXPECT_EQ(window->JointMovInfoManager.GetJointMovInfo(count).StartPos, made * 1000);
    } else if (action == 1 || action == 2) {
      const int i = int(random.bounded(count));
      const int tag = action;
      Select(i);
      // Moving the first item left or the last item right is refused with a message and the
      // selection stays put; any other move carries the selection to the item's new place.
      const bool blocked = (i == 0 && tag == 1) || (i == count - 1 && tag == 2);
      if (blocked) prompts.ExpectMessage();
      (tag == 1 ? window->pngBtnTargetMovLeft : window->pngBtnTargetMovRight)->click();
      EXPECT_EQ(Selected(), QList<int>({blocked ? i : tag == 1 ? i - 1 : i + 1}));
      window->LVTargetMov->clearSelection();
    } else {
      Select(int(random.bounded(count)));
      const bool yes = random.bounded(2) == 1;
      // The confirmation answer is random: yes removes the item and leaves nothing selected, no
      // leaves the list as it was.
      prompts.ExpectYesNo(yes);
      window->pngBtnTargetMovDelClick();
      EXPECT_EQ(window->JointMovInfoManager.Count(), yes ? count - 1 : count);
      if (yes) {
        EXPECT_TRUE(Selected().isEmpty());
      }
    }
    ExpectStripMatchesCandidates();
    // Stops at the first step that broke anything and names that step.
    if (HasFailure()) FAIL() << "after step " << step;
  }
  for (const auto& shown : prompts.Shown()) {
    EXPECT_TRUE(shown.text == "これ以上移動できません" ||
                shown.text == "選択した動画をリストから削除しますか？")
        << shown.text.toStdString();
  }
}

TEST_F(CandidateStrip, MoveDeleteAndPlayAskForASelectionAndMovesStopAtTheEnds) {
  // One message is queued for each of the four clicks, since with nothing selected each click
  // shows a prompt.
  prompts.ExpectMessage();
  prompts.ExpectMessage();
  prompts.ExpectMessage();
  prompts.ExpectMessage();
  window->pngBtnTargetMovLeft->click();
  window->pngBtnTargetMovRight->click();
  window->pngBtnTargetMovDel->click();
  window->pngBtnPlayTargetMov->click();
  EXPECT_EQ(ShownTexts(),
            QStringList(
                {"移動対象をリストから選択してください", "移動対象をリストから選択してください",
                 "削除対象をリストから選択してください", "再生対象をリストから選択してください"}));
  prompts.Clear();

  AddCandidate(1000, 3000);
  Select(0);
  prompts.ExpectMessage();
  prompts.ExpectMessage();
  window->pngBtnTargetMovLeft->click();
  window->pngBtnTargetMovRight->click();
  EXPECT_EQ(ShownTexts(), QStringList({"これ以上移動できません", "これ以上移動できません"}));
  EXPECT_EQ(Selected(), QList<int>({0}));

  // Answering no to the confirmation keeps the candidate, while answering yes removes it and
  // empties the strip.
  prompts.ExpectYesNo(false);
  window->pngBtnTargetMovDel->click();
  EXPECT_EQ(window->JointMovInfoManager.Count(), 1);
  EXPECT_EQ(prompts.Shown().back().text, "選択した動画をリストから削除しますか？");
  EXPECT_EQ(prompts.Shown().back().caption, "確認");
  prompts.ExpectYesNo(true);
  window->pngBtnTargetMovDel->click();
  EXPECT_EQ(window->JointMovInfoManager.Count(), 0);
  EXPECT_EQ(window->LVTargetMov->count(), 0);
  EXPECT_EQ(window->LVTargetMov->width(), 581) << "4 pixels narrower than the scroll box";
}

TEST_F(CandidateStrip, ManyCandidatesWidenTheStripByOneSpareCell) {
  for (int i = 0; i < 7; ++i) AddCandidate(i * 2000, i * 2000 + 1000);
  QListWidget* strip = window->LVTargetMov;
  const QRect cell = strip->visualItemRect(strip->item(0));
  // The margin is the cell's left edge plus half the room the cell has beyond the 64-pixel icon.
  const int margin = cell.x() + (cell.width() - 64) / 2;
  EXPECT_GT(margin, 0);
  // Seven candidates give a strip of eight cells, one more than the candidates.
  EXPECT_EQ(strip->width(), (64 + 2 * margin) * 8);
  EXPECT_GT(strip->width(), window->ScrollBoxTargetMov->width());
}

TEST_F(CandidateStrip, PlayingACandidatePlaysExactlyItsRange) {
  AddCandidate(3250, 7800);
  // Loading b.mpg shows that playing the candidate reopens its own source, a.mpg.
  Load("/d/b.mpg");
  device.calls.clear();
  Select(0);
  window->LVTargetMovDblClick();
  EXPECT_EQ(device.calls, QStringList({"Close", "Open /d/a.mpg", "Attach",
                                       "Destination 0,0 320x240", "Seek 3250", "Play"}));
  EXPECT_EQ(window->MediaPlayerPreview->FileName(), "/d/a.mpg");
  EXPECT_EQ(window->CutStartPos, 3250);
  EXPECT_EQ(window->CutEndPos, 7800);
  // The track bar counts whole seconds: 3250 ms gives 3 and 7800 ms gives 7.
  EXPECT_EQ(window->TrackBarPreview->SelStart(), 3);
  EXPECT_EQ(window->TrackBarPreview->SelEnd(), 7);
  EXPECT_EQ(window->TrackBarPreview->value(), 3);
  EXPECT_TRUE(window->TimerUpdatePreviewTime->isActive());
  ASSERT_TRUE(window->TimerPlayCutZone->isActive());
  // A position of 7810 is just past the candidate's end at 7800, so the next cut-zone tick stops
  // playback.
  device.position = 7810;
  window->TimerPlayCutZoneTimer();
  EXPECT_FALSE(device.playing) << "stopped at the candidate's end";

  // Its range stays marked: the add button makes a second such candidate.
  AddCandidate(window->CutStartPos, window->CutEndPos);
  ASSERT_EQ(window->JointMovInfoManager.Count(), 2);
  EXPECT_EQ(window->JointMovInfoManager.GetJointMovInfo(1).FileName, "/d/a.mpg");
  EXPECT_EQ(window->JointMovInfoManager.GetJointMovInfo(1).StartPos, 3250);
  EXPECT_EQ(window->JointMovInfoManager.GetJointMovInfo(1).EndPos, 7800);
}

TEST_F(CandidateStrip, ACandidateWhoseSourceHasGoneReachesTheErrorReport) {
  AddCandidate(1000, 3000);
  // The device fails to open and reports this text, as it would for a source that has gone.
  device.openError = -13;
  device.errorText = QStringLiteral("ファイルを読み込めませんでした");
  Select(0);
  prompts.ExpectMessage();
  window->pngBtnPlayTargetMov->click();
  ASSERT_EQ(prompts.Shown().size(), 1u);
  EXPECT_EQ(prompts.Shown()[0].text, "ファイルを読み込めませんでした");
  EXPECT_EQ(prompts.Shown()[0].icon, platform::PromptIcon::Error);
  EXPECT_EQ(window->JointMovInfoManager.Count(), 1);
  EXPECT_EQ(window->LVTargetMov->count(), 1);
  // The failed play leaves the candidate and its strip item in place and does not start the
  // cut-zone timer.
  EXPECT_FALSE(window->TimerPlayCutZone->isActive());
}

}  // namespace
