/*
 * Tests PendingOutput, which writes to a hidden temporary name beside the target. Commit moves it
 * to the final name; dropping the object without a commit removes it and leaves the old file. Also
 * covers the error kept when the folder is unusable, unique naming while a write is under way, and
 * cleanup of unheld leftovers.
 */
#include "common/PendingOutput.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <cerrno>

#include "common/PathNames.h"
#include "tests/support/TempFolder.h"

using testing_support::TempFolder;

namespace {

// Returns "(none)" for a missing file, so that case differs from any content the tests expect.
QByteArray Content(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// ASSERT_TRUE in a void helper only returns from the helper, and the test goes on.
void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(PendingOutput, TheTemporaryNameIsAHiddenFileBesideThatKeepsTheExtension) {
  // The name is a leading period, the stem, ".partial", then the original extension. With no
  // extension it simply ends in ".partial".
  EXPECT_EQ(common::TemporaryOutputName("/out/a.mpg"), "/out/.a.partial.mpg");
  EXPECT_EQ(common::TemporaryOutputName("/out/clip.part.mp4"), "/out/.clip.part.partial.mp4");
  EXPECT_EQ(common::TemporaryOutputName("/o.d/noext"), "/o.d/.noext.partial");
}

TEST(PendingOutput, OnlyACommittedOutputStandsUnderItsFinalName) {
  TempFolder folder;
  const QString target = folder("a.mpg");
  Write(target, "old");
  {
    common::PendingOutput output(target);
    ASSERT_TRUE(output.IsOpen());
    Write(output.TemporaryPath(), "half");
    // Dropped without a commit: the old file stays, the half one goes.
  }
  EXPECT_EQ(Content(target), "old");
  EXPECT_FALSE(QFile::exists(common::TemporaryOutputName(target)));

  common::PendingOutput output(target);
  Write(output.TemporaryPath(), "whole");
  // 5 is the byte count of "whole". Commit returns 0 on success and non-zero on failure.
  EXPECT_EQ(output.WrittenSize(), 5);
  EXPECT_EQ(output.Commit(), 0);
  EXPECT_EQ(Content(target), "whole");
  EXPECT_FALSE(QFile::exists(output.TemporaryPath()));
}

TEST(PendingOutput, AFolderThatCannotBeWrittenGivesTheSystemsError) {
  common::PendingOutput missing("/nonexistent-folder/a.mpg");
  EXPECT_FALSE(missing.IsOpen());
  // The error is kept as the system's errno value.
  EXPECT_EQ(missing.Error(), ENOENT);
  EXPECT_NE(missing.Commit(), 0);
}

TEST(PendingOutput, TheUniqueNameRuleCountsANameBeingWrittenAsTaken) {
  TempFolder folder;
  common::PendingOutput output(folder("a.mpg"));
  // a.mpg does not exist yet, but it is being written, so the next free name is a(1).mpg.
  EXPECT_EQ(common::MakeUniqueFileName(folder("a.mpg")), folder("a(1).mpg"));
}

TEST(PendingOutput, LeftoversNobodyHoldsAreRemovedAndOthersStay) {
  TempFolder folder;
  const QString leftover = folder.Touch(".a.partial.mpg", "left by a killed program");
  const QString plain = folder.Touch("b.mpg", "x");
  const QString lookalike = folder.Touch(".b.partial.mpg.bak", "x");
  common::PendingOutput held(folder("c.mpg"));
  // Held by another running program.
  const QString elsewhere = folder.Touch(".d.partial.mpg");
  QProcess holder;
  // flock holds a lock on `elsewhere` while the shell sleeps. "locked" is printed only once the
  // lock is held, and the wait below makes sure of that before the cleanup.
  holder.start("flock", {elsewhere, "-c", "echo locked; exec sleep 30"});
  ASSERT_TRUE(holder.waitForReadyRead(10000));

  // Only `leftover` is removed. The others either don't match the pattern, are held by this
  // process's PendingOutput, or are locked by the other process.
  EXPECT_EQ(common::RemoveLeftoverOutputs(folder.Path()), 1);
  EXPECT_FALSE(QFile::exists(leftover));
  for (const QString& kept : {plain, lookalike, held.TemporaryPath(), elsewhere})
    EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
  // Ending the sleep releases the lock before the folder goes.
  holder.kill();
  holder.waitForFinished();
}

}  // namespace
