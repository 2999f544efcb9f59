/*
 * Turns a failed conversion into a Japanese reason for the user. It reads the converter's last
 * output lines against kKnownErrors, then falls back to the exit code. A separate switch handles a
 * system error number met while writing the output. The no-space, no-permission and read-only
 * texts are shared by both paths, so a cause reads the same whichever way it was found.
 */
#include "common/ConvertFailure.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/process/DosCommand.h"

namespace common {
namespace {

// Shared by the table and by SaveFailureReason.
const char* const kNoSpace = "保存先の空き容量が足りません";
const char* const kNoPermission = "保存先に書き込む権限がありません";
const char* const kReadOnly = "保存先が読み取り専用です";

// Error texts of the converter (the C library's words for system errors, and
// ffmpeg's own) and what they mean to the user.
const std::array<std::pair<const char*, const char*>, 15> kKnownErrors = {{
    // The converter front's words for a disc it cannot read.
    {"the DVD is encrypted (CSS)", "暗号化（コピーガード）されたディスクです"},
    {"DVD read error", "ディスクを読み込めませんでした"},
    {"a VOB file is missing", "ディスクの VOB ファイルが見つかりません"},
    {"damaged DVD information", "ディスクの情報（IFO ファイル）が壊れています"},
    {"no DVD-Video on", "DVD-Video ではありません"},
    {"cannot open the disc", "ディスクを読み込めませんでした"},
    {"no such file or folder", "ファイルまたはフォルダが見つかりません"},
    {"the disc has no", "ディスクにそのタイトルがありません"},
    {"No space left on device", kNoSpace},
    {"Disk quota exceeded", kNoSpace},
    {"Permission denied", kNoPermission},
    {"Read-only file system", kReadOnly},
    {"Invalid data found when processing input", "動画として読み込めないファイルです"},
    {"does not contain any stream", "動画として読み込めないファイルです"},
    {"No such file or directory", "ファイルまたはフォルダが見つかりません"},
}};

}  // namespace

QString FailureReasonFor(const QStringList& lastLines, int exitCode) {
  // The last lines are scanned first, so the latest matching line decides. Within a line, table
  // order decides: a line holding both "Permission denied" and "No such file or directory" gives
  // the permission reason.
  for (auto line = lastLines.crbegin(); line != lastLines.crend(); ++line) {
    for (const auto& [error, reason] : kKnownErrors) {
      // A case-insensitive substring test, so text around the error words does not matter.
      if (line->contains(QLatin1String(error), Qt::CaseInsensitive))
        return QString::fromUtf8(reason);
    }
  }
  // Reached only when no line matched.
  if (exitCode == platform::TDosCommand::kNotStarted)
    return QStringLiteral("変換プログラムを起動できませんでした");
  // Above 128 means a signal: 137 is 128 + 9. Exactly 128 falls through to the plain exit-code
  // text.
  if (exitCode > 128) return QStringLiteral("変換プログラムが途中で止まりました");
  return QStringLiteral("変換プログラムがエラーで終了しました（終了コード %1）").arg(exitCode);
}

QString SaveFailureReason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return QString::fromUtf8(kNoSpace);
    case EACCES:
    case EPERM:
      return QString::fromUtf8(kNoPermission);
    case EROFS:
      return QString::fromUtf8(kReadOnly);
    case ENOENT:
    case ENOTDIR:
      return QStringLiteral("保存先のフォルダが見つかりません");
    case EISDIR:
      return QStringLiteral("保存先と同じ名前のフォルダがあります");
    default:
      // An unlisted error number shows the C library's own text, decoded from the local encoding.
      return QStringLiteral("保存先に書き込めません（%1）")
          .arg(QString::fromLocal8Bit(std::strerror(error)));
  }
}

}  // namespace common
