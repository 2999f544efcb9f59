/*
 * Checks TZoSorceMovList as an ordered list of path strings: Add appends each path as given,
 * repeats included, Get and Delete work by index, and the items after a deleted one move down. A
 * bad index throws std::out_of_range and leaves the list as it was.
 */
#include "cliploom/core/ZoSorceMovList.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

namespace {

using cliploom::TZoSorceMovList;

QStringList Paths(const TZoSorceMovList& list) {
  QStringList paths;
  for (int i = 0; i < list.Count(); ++i) paths << list.Get(i);
  return paths;
}

TZoSorceMovList ListOf(const QStringList& paths) {
  TZoSorceMovList list;
  for (const QString& path : paths) list.Add(path);
  return list;
}

TEST(TZoSorceMovList, KeepsPathsAsAddedInOrderWithRepeats) {
  const QStringList added = {
      "/d/b.mpg", "/d/a.avi", "/d/b.mpg", "/d/動画 \"one\" 1.wmv", "relative/c.MPEG", "/d/gone.mpg",
  };
  const TZoSorceMovList list = ListOf(added);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(Paths(list), added);
  EXPECT_EQ(TZoSorceMovList().Count(), 0);
}

TEST(TZoSorceMovList, DeleteRemovesOnlyThatPathAndTheRestCloseUp) {
  const QStringList start = {"/d/a.mpg", "/d/b.mpg", "/d/a.mpg"};
  struct Row {
    int index;
    QStringList left;
  };
  // Because "/d/a.mpg" appears twice, these rows show that Delete removes only the item at that
  // index, not every equal path.
  const Row rows[] = {
      {0, {"/d/b.mpg", "/d/a.mpg"}},
      {1, {"/d/a.mpg", "/d/a.mpg"}},
      {2, {"/d/a.mpg", "/d/b.mpg"}},
  };
  for (const Row& row : rows) {
    TZoSorceMovList list = ListOf(start);
    list.Delete(row.index);
    EXPECT_EQ(Paths(list), row.left) << row.index;
  }

  TZoSorceMovList list = ListOf({"/d/only.avi"});
  list.Delete(0);
  EXPECT_EQ(list.Count(), 0);
  list.Add("/d/next.avi");
  EXPECT_EQ(Paths(list), QStringList({"/d/next.avi"}));
}

TEST(TZoSorceMovList, BadIndexThrowsAndChangesNothing) {
  TZoSorceMovList list = ListOf({"/d/a.mpg", "/d/b.mpg"});
  // 2 is just past the end of the two items, and 100 is far past it.
  for (int index : {-1, 2, 100}) {
    EXPECT_THROW(list.Get(index), std::out_of_range) << index;
    EXPECT_THROW(list.Delete(index), std::out_of_range) << index;
  }
  EXPECT_THROW(TZoSorceMovList().Get(0), std::out_of_range);
  EXPECT_EQ(Paths(list), QStringList({"/d/a.mpg", "/d/b.mpg"}));
}

}  // namespace
