/*
 * Checks that the converter's output lines with its exit code, and system error numbers, turn into
 * fixed reasons in Japanese for the user.
 */
#include "common/ConvertFailure.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// When no line names a known error, the exit code picks the reason. Here 127 and 137 each get
// their own text, and any other code (3 here) appears inside a general text.
TEST(FailureReasonFor, NamesTheLastErrorTheConverterSaidElseTheExitCode) {
  struct Case {
    QStringList lines;
    int exitCode;
    QString reason;
  };
  const Case cases[] = {
      {{"[mpeg @ 0x1] frame=1", "av_interleaved_write_frame(): No space left on device"},
       1,
       "保存先の空き容量が足りません"},
      {{"/gone/a.mpg: No such file or directory"}, 1, "ファイルまたはフォルダが見つかりません"},
      {{"x.mpg: Invalid data found when processing input"},
       1,
       "動画として読み込めないファイルです"},
      // The last error counts, not the first.
      {{"a: Permission denied", "b: Read-only file system"}, 1, "保存先が読み取り専用です"},
      {{}, 127, "変換プログラムを起動できませんでした"},
      {{"frame=  10"}, 137, "変換プログラムが途中で止まりました"},
      {{"frame=  10"}, 3, "変換プログラムがエラーで終了しました（終了コード 3）"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(common::FailureReasonFor(c.lines, c.exitCode), c.reason) << c.exitCode;
}

TEST(SaveFailureReason, TellsTheSystemsErrorsInTheUsersWords) {
  EXPECT_EQ(common::SaveFailureReason(ENOSPC), "保存先の空き容量が足りません");
  EXPECT_EQ(common::SaveFailureReason(EACCES), "保存先に書き込む権限がありません");
  EXPECT_EQ(common::SaveFailureReason(EROFS), "保存先が読み取り専用です");
  EXPECT_EQ(common::SaveFailureReason(ENOENT), "保存先のフォルダが見つかりません");
  // Any other error number gets a general reason with details after this prefix, so only the start
  // is checked.
  EXPECT_TRUE(common::SaveFailureReason(EIO).startsWith("保存先に書き込めません（"));
}

}  // namespace
