// The editor's keyboard: Tab leaves the lists, Return loads a source row,
// I and O set the marks as their buttons do, Space plays and stops, and the
// marked buttons name their keys.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "platform/ui/PictureButton.h"
#include "tests/cliploom/windows/FakeEditor.h"

namespace {

// The window is shown and made active so that focus moves and key clicks reach its controls.
class Keyboard : public testing_support::FakeEditor {
 protected:
  Keyboard() {
    window->show();
    QApplication::setActiveWindow(window.get());
  }
};

// What a control is called in the order below: its words, or its kind.
QString ControlName(QWidget* widget) {
  // A missing focus widget is listed as "none" instead of stopping the walk.
  if (!widget) return "none";
  if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
  // Controls with no accessible name, the two lists here, are named by their class.
  return widget->metaObject()->className();
}

TEST_F(Keyboard, TabVisitsTheControlsInTheOrderOfTheLayout) {
  window->btnAddSorceMov->setFocus();
  QStringList order;
  for (int i = 0; i < 21; ++i) {
    order << ControlName(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(order, QStringList({"追加",
                                "削除",
                                "変換元の動画をプレビューに読み込む",
                                "QTableWidget",
                                "切り取り位置再生",
                                "再生",
                                "停止",
                                "戻る",
                                "進む",
                                "切り取り開始位置",
                                "切り取り終了位置",
                                "開始位置に移動",
                                "終了位置に移動",
                                "切り取り・結合候補に追加",
                                "左に移動",
                                "右に移動",
                                "リストから削除",
                                "選択した動画を再生",
                                "QListWidget",
                                "結合して保存する",
                                "それぞれ保存する"}));
  EXPECT_EQ(ControlName(QApplication::focusWidget()), "追加");  // round again
}

TEST_F(Keyboard, TabLeavesTheSourceListAndReturnLoadsTheRow) {
  window->AddSorceMov(programs.Touch("a.mpg", "x"));
  window->AddSorceMov(programs.Touch("b.mpg", "x"));
  window->LVSorceMov->setFocus();
  window->LVSorceMov->selectRow(1);
  window->LVSorceMov->setCurrentCell(1, 0);

  // Tab moves focus out of the table instead of to its next cell, and the selected row stays as it
  // was.
  QTest::keyClick(window->LVSorceMov, Qt::Key_Tab);
  EXPECT_FALSE(window->LVSorceMov->hasFocus());
  EXPECT_EQ(window->LVSorceMov->currentRow(), 1);

  window->LVSorceMov->setFocus();
  // Return loads the current row, the second file, into the device.
  QTest::keyClick(window->LVSorceMov, Qt::Key_Return);
  EXPECT_TRUE(device.calls.contains("Open " + programs("b.mpg")));
}

TEST_F(Keyboard, IAndOSetTheMarksAndSpacePlaysAndStops) {
  Load(programs.Touch("a.mpg", "x"));
  window->setFocus();
  device.position = 1500;
  prompts.ExpectMessage();
  QTest::keyClick(window.get(), Qt::Key_I);
  device.position = 4000;
  prompts.ExpectMessage();
  QTest::keyClick(window.get(), Qt::Key_O);
  EXPECT_EQ(ShownTexts(), QStringList({"切り取り開始位置を[00:00:01]に設定しました",
                                       "切り取り終了位置を[00:00:04]に設定しました"}));
  EXPECT_EQ(window->CutStartPos, 1500);
  EXPECT_EQ(window->CutEndPos, 4000);

  device.playing = false;
  // Space starts a stopped player, and a second press stops it again.
  QTest::keyClick(window.get(), Qt::Key_Space);
  EXPECT_TRUE(device.playing);
  QTest::keyClick(window.get(), Qt::Key_Space);
  EXPECT_FALSE(device.playing);

  // Each tooltip ends by naming its key in brackets.
  EXPECT_TRUE(window->pngBtnMarkStartPos->toolTip().endsWith("（Iキー）"));
  EXPECT_TRUE(window->pngBtnMarkEndPos->toolTip().endsWith("（Oキー）"));
  EXPECT_TRUE(window->pngBtnPreviewPlay->toolTip().endsWith("（スペースキー）"));
}

}  // namespace
