/*
 * Checks the queue item and the queue list. It covers a new item's defaults and each state's text,
 * and how order is kept when items are added or deleted by index, with std::out_of_range for bad
 * indexes. It also covers finding the first waiting and converting items, clearing finished items,
 * and the exact arguments BuildCommandLine produces.
 */
#include "discloom/core/ZoConvertInfo.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/process/CommandLineText.h"

namespace {

using discloom::TConvertState;
using discloom::ZoConvertInfoObject;
using discloom::ZoConvertInfoObjectList;

// Queues one item per state, named "0", "1", ... in order.
void Fill(ZoConvertInfoObjectList& list, const std::vector<TConvertState>& states) {
  for (const TConvertState state : states) {
    // The name is the list's count before adding, so an empty list gets 0, 1, 2 and so on; a list
    // that already holds n items continues from n.
    auto item = std::make_unique<ZoConvertInfoObject>(QString::number(list.Count()));
    item->State = state;
    list.AddConvertInfo(std::move(item));
  }
}

std::vector<QString> Names(const ZoConvertInfoObjectList& list) {
  std::vector<QString> names;
  // SourceFileName serves as the name, since Fill passes the name to the item's constructor.
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.GetConvertInfo(i).SourceFileName);
  return names;
}

TEST(ZoConvertInfo, NewItemWaitsWithEmptyPathsAndStatesHaveTheirWords) {
  const ZoConvertInfoObject item;
  EXPECT_TRUE(item.SourceFileName.isEmpty());
  EXPECT_TRUE(item.OutputFileName.isEmpty());
  EXPECT_EQ(item.State, TConvertState::csWaiting);

  const std::vector<std::pair<TConvertState, QString>> words = {
      {TConvertState::csWaiting, "変換待ち"},   {TConvertState::csConverting, "変換中"},
      {TConvertState::csConverted, "変換完了"}, {TConvertState::csTransferred, "転送完了"},
      {TConvertState::csFailed, "変換失敗"},
  };
  for (const auto& [state, text] : words) {
    ZoConvertInfoObject stated;
    stated.State = state;
    EXPECT_EQ(stated.GetStateText(), text) << static_cast<int>(state);
  }
}

TEST(ZoConvertInfoObjectList, KeepsQueueOrderAndRemovesByIndex) {
  ZoConvertInfoObjectList list;
  EXPECT_EQ(list.Count(), 0);
  Fill(list, std::vector<TConvertState>(5, TConvertState::csWaiting));
  // The same file may be queued twice.
  list.AddConvertInfo(std::make_unique<ZoConvertInfoObject>("1"));
  EXPECT_EQ(Names(list), (std::vector<QString>{"0", "1", "2", "3", "4", "1"}));

  // Deleting the higher index first keeps index 1 pointing at the same item: 0,1,2,3,4,1 loses 3,
  // then the first 1.
  list.Delete(3);
  list.Delete(1);
  EXPECT_EQ(Names(list), (std::vector<QString>{"0", "2", "4", "1"}));

  // Both ends of the range throw, and the failed Delete leaves all four items in place.
  EXPECT_THROW(list.GetConvertInfo(4), std::out_of_range);
  EXPECT_THROW(list.GetConvertInfo(-1), std::out_of_range);
  EXPECT_THROW(list.Delete(4), std::out_of_range);
  EXPECT_EQ(list.Count(), 4);
}

TEST(ZoConvertInfoObjectList, FindsTheFirstWaitingAndConvertingItem) {
  using S = TConvertState;
  struct Case {
    std::vector<S> states;
    QString waiting;     // empty: none
    QString converting;  // empty: none
  };
  // Both searches go in queue order and give null when nothing matches; Converted, Failed and
  // Transferred items are neither waiting nor converting.
  const std::vector<Case> cases = {
      {{}, "", ""},
      {{S::csConverted, S::csWaiting, S::csConverting, S::csWaiting}, "1", "2"},
      {{S::csConverting, S::csFailed, S::csTransferred}, "", "0"},
      {{S::csFailed, S::csWaiting, S::csWaiting}, "1", ""},
  };
  for (const Case& c : cases) {
    ZoConvertInfoObjectList list;
    Fill(list, c.states);
    const ZoConvertInfoObject* waiting = list.FindWaiting();
    const ZoConvertInfoObject* converting = list.FindConverting();
    EXPECT_EQ(waiting ? waiting->SourceFileName : QString(), c.waiting);
    EXPECT_EQ(converting ? converting->SourceFileName : QString(), c.converting);
  }
}

TEST(ZoConvertInfoObjectList, CleanUpRemovesFinishedAndRetriesFailed) {
  using S = TConvertState;
  ZoConvertInfoObjectList list;
  // Converted, Failed, Waiting, Converted: both Converted items go, the Failed one is put back to
  // waiting, and the Waiting one stays, which leaves items 1 and 2.
  Fill(list, {S::csConverted, S::csFailed, S::csWaiting, S::csConverted});
  EXPECT_TRUE(list.HasFinished());
  list.RemoveFinished();
  EXPECT_EQ(Names(list), (std::vector<QString>{"1", "2"}));
  EXPECT_EQ(list.GetConvertInfo(0).State, S::csWaiting);
  EXPECT_EQ(list.GetConvertInfo(1).State, S::csWaiting);
  EXPECT_FALSE(list.HasFinished());

  ZoConvertInfoObjectList other;
  // Transferred counts as finished too, and the Converting item is kept with its state unchanged.
  Fill(other, {S::csTransferred, S::csConverting, S::csWaiting});
  EXPECT_TRUE(other.HasFinished());
  other.RemoveFinished();
  EXPECT_EQ(Names(other), (std::vector<QString>{"1", "2"}));
  EXPECT_EQ(other.GetConvertInfo(0).State, S::csConverting);

  ZoConvertInfoObjectList unfinished;
  // Failed does not count as finished, so this queue has nothing finished.
  Fill(unfinished, {S::csFailed, S::csWaiting, S::csConverting});
  EXPECT_FALSE(unfinished.HasFinished());
}

TEST(ZoConvertInfoObjectList, CommandLineHasTheExactArguments) {
  // The line starts with a space, both paths are quoted, and there is a double space before -r 30.
  EXPECT_EQ(
      ZoConvertInfoObjectList::BuildCommandLine("/media/cdrom/VIDEO_TS/VTS_01_1.VOB",
                                                "/home/user/out/VTS_01_1.mpg"),
      " -y -i \"/media/cdrom/VIDEO_TS/VTS_01_1.VOB\" -vcodec mpeg1video -async 1000  -r 30 "
      "-acodec mp2 -b 4096kb -ac 2 -ar 48000 -ab 256k -f mpeg \"/home/user/out/VTS_01_1.mpg\"");
}

TEST(ZoConvertInfoObjectList, AnyPathSurvivesTheCommandLine) {
  const QString source = QStringLiteral("/media/ディスク \"1\"/VIDEO_TS/VTS_01_1.VOB");
  const QString output = QStringLiteral("/home/user/保存 先\\/VTS_01_1.mpg");
  const QStringList args = platform::SplitCommandLine(
      "lib/ffmpeg" + ZoConvertInfoObjectList::BuildCommandLine(source, output));
  // 23 = the program, -y, -i, the source, 18 option words and the output. The double space gives
  // no empty argument, and the quote and backslash in the paths come back unchanged.
  ASSERT_EQ(args.size(), 23);
  EXPECT_EQ(args[3], source);
  EXPECT_EQ(args.last(), output);
}

}  // namespace
