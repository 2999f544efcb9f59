// Joining files as a joint job joins its intermediates: the bytes of every
// part in order, parts larger than a copy buffer and parts the kernel cannot
// copy itself, stopping after a part, and the errors.
#include "cliploom/core/FileJoin.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

using cliploom::JoinFiles;
using testing_support::TempFolder;

// `size` bytes that differ from part to part and from place to place.
QByteArray Bytes(int size, int seed) {
  QByteArray bytes(size, Qt::Uninitialized);
  // The i / 251 term shifts the pattern every 251 bytes, and the seed differs per part, so bytes
  // written at a wrong offset or from a wrong part do not match by chance.
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed * 31 + i / 251) & 0xff);
  return bytes;
}

QByteArray Content(const QString& path) {
  QFile file(path);
  // A missing file reads as "(none)", so a target that was never made cannot match an empty
  // expectation.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// One join's outcome: JoinFiles' return value and each part index reported as started, in report
// order.
struct Joined {
  bool complete = false;
  std::vector<int> started;
};

Joined Join(const QStringList& parts, const QString& target, int stopAfter = -1) {
  Joined joined;
  // The second callback is true only when the last started part is number stopAfter; with
  // stopAfter 1 the join is asked to stop once part 1 has begun, and the default -1 never matches
  // once a part has started.
  joined.complete = JoinFiles(
      parts, target, [&](int i) { joined.started.push_back(i); },
      [&] { return static_cast<int>(joined.started.size()) - 1 == stopAfter; });
  return joined;
}

TEST(FileJoin, WritesEveryPartInOrderOverWhateverTheTargetHeld) {
  const struct {
    const char* what;
    std::vector<int> sizes;
  } cases[] = {
      {"one part", {1000}},
      {"an empty part among others", {3, 0, 5}},
      {"parts larger than a copy buffer, of odd sizes", {(3 << 20) + 17, 1, (1 << 20) - 1}},
      {"nothing at all", {}},
  };
  // The sizes of three and one mebibytes plus or minus a few bytes make copies end mid-buffer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    QStringList parts;
    QByteArray expected;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      const QByteArray bytes = Bytes(c.sizes[i], static_cast<int>(i));
      parts << folder.Touch(QString("%1.mpg").arg(i), bytes);
      expected += bytes;
    }
    // The target is first filled with five mebibytes, so a join that does not cut it short leaves
    // extra bytes and fails the comparison.
    const QString target = folder.Touch("joint.mpg", Bytes(5 << 20, 9));

    const Joined joined = Join(parts, target);

    EXPECT_TRUE(joined.complete);
    EXPECT_EQ(Content(target), expected);
    // The started list must be exactly 0..n-1, each once and in order; it is empty when there are
    // no parts.
    std::vector<int> all(c.sizes.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    EXPECT_EQ(joined.started, all);
  }
}

TEST(FileJoin, APartTheKernelCannotCopyItselfIsCopiedThroughABuffer) {
  // A pipe is no regular file: copy_file_range refuses it.
  TempFolder folder;
  const QString fifo = folder("from a pipe");
  // Opening a pipe for writing waits for a reader, so the writer below runs on its own thread
  // while JoinFiles reads.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QByteArray piped = Bytes((2 << 20) + 3, 4);
  std::thread writer([&] {
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
    if (fd < 0) return;
    // The loop carries on after partial writes; closing the write end gives the reader its end of
    // file.
    for (qsizetype done = 0; done < piped.size();) {
      const ssize_t written = ::write(fd, piped.constData() + done, piped.size() - done);
      if (written <= 0) break;
      done += written;
    }
    ::close(fd);
  });
  const QByteArray first = Bytes(100, 1);
  const QByteArray last = Bytes(70000, 2);
  const QStringList parts = {folder.Touch("0.mpg", first), fifo, folder.Touch("2.mpg", last)};

  const Joined joined = Join(parts, folder("joint.mpg"));
  // The thread is joined before it is destroyed, since destroying a joinable std::thread ends the
  // program.
  writer.join();

  EXPECT_TRUE(joined.complete);
  EXPECT_EQ(Content(folder("joint.mpg")), first + piped + last);
}

TEST(FileJoin, StopsAfterThePartAtWhichItIsAskedTo) {
  // Each of the three parts is a stop point in turn; with 2 every byte is written, yet complete is
  // still false because a stop was asked.
  for (const int stopAfter : {0, 1, 2}) {
    SCOPED_TRACE(stopAfter);
    TempFolder folder;
    QStringList parts;
    QByteArray expected;
    for (int i = 0; i < 3; ++i) {
      const QByteArray bytes = Bytes(1000 + i, i);
      parts << folder.Touch(QString("%1.mpg").arg(i), bytes);
      // The part at which the stop is asked is still written in full.
      if (i <= stopAfter) expected += bytes;
    }

    const Joined joined = Join(parts, folder("joint.mpg"), stopAfter);

    EXPECT_FALSE(joined.complete);
    EXPECT_EQ(joined.started.size(), static_cast<std::size_t>(stopAfter + 1));
    EXPECT_EQ(Content(folder("joint.mpg")), expected);
  }
}

TEST(FileJoin, AMissingPartOrATargetThatCannotBeMadeThrows) {
  TempFolder folder;
  const QString first = folder.Touch("0.mpg", "first");
  const QString missing = folder("1.mpg");
  std::vector<int> started;
  const auto starting = [&](int i) { started.push_back(i); };
  const auto goOn = [] { return false; };

  // Part 0 is joined and part 1 is reported started before the missing file throws; the target
  // keeps part 0's bytes.
  EXPECT_THROW(JoinFiles({first, missing}, folder("joint.mpg"), starting, goOn),
               std::runtime_error);
  EXPECT_EQ(started, std::vector<int>({0, 1}));
  EXPECT_EQ(Content(folder("joint.mpg")), "first");

  started.clear();
  // A target that cannot be created throws before any part is reported started.
  EXPECT_THROW(JoinFiles({first}, folder("no such folder/joint.mpg"), starting, goOn),
               std::runtime_error);
  EXPECT_TRUE(started.empty());
}

}  // namespace
