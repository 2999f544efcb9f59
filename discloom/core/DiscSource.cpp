#include "discloom/core/DiscSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <array>
#include <cmath>

#include "common/PathNames.h"
#include "discloom/core/ConvertProgress.h"
#include "discloom/core/OutputPath.h"
#include "discloom/core/ZoConvertInfo.h"
#include "platform/process/CommandLineText.h"

namespace discloom {
namespace {

using platform::dvd::Disc;
using platform::dvd::DiscError;
using platform::dvd::DiscProblem;

// Deinterlaces the frames that are interlaced, one frame out for each frame
// in; measured against yadif on camera-like pictures (a panned and a turned
// photograph, fields taken from 50 frames a second), bwdif came 1.2 to 2.3 dB
// closer to the true frames and cost less time.
const QString kDeinterlace = QStringLiteral("bwdif=mode=send_frame:parity=auto:deint=interlaced");

// The pixel shapes (width / height of a pixel) that an MPEG-1 sequence
// header can name, as ffmpeg's encoder knows them: 10000 / entry.
constexpr std::array<int, 14> kMpeg1PixelShapes = {10000, 6735, 7031,  7615,  8055,  8437,  8935,
                                                   9157,  9815, 10255, 10695, 10950, 11575, 12015};
// How far the output's display aspect may stray from the source's.
constexpr double kAspectTolerance = 0.005;

QString StreamId(int id) { return QStringLiteral("0x") + QString::number(id, 16); }

QString CleanPath(const QString& path) { return QDir::cleanPath(QDir::fromNativeSeparators(path)); }

bool IsNamed(const QString& path, const char* name) {
  return common::FileNamePart(CleanPath(path)).compare(QLatin1String(name), Qt::CaseInsensitive) ==
         0;
}

// The disc that a path stands for: the folder that holds VIDEO_TS for the
// VIDEO_TS folder or its VIDEO_TS.IFO, else the path itself.
QString DiscPlace(const QString& path) {
  QString place = CleanPath(path);
  if (IsNamed(place, "VIDEO_TS.IFO")) place = QFileInfo(place).path();
  if (IsNamed(place, "VIDEO_TS")) place = QFileInfo(place).path();
  return place;
}

// How messages name a disc: its folder's or its image file's name.
QString ShownName(const QString& path) { return common::FileNamePart(DiscPlace(path)); }

// The name of a disc without a volume label: its folder's name, or its
// image's name without the extension.
QString NameWithoutLabel(const QString& path) {
  const QString place = DiscPlace(path);
  const QFileInfo info(place);
  return info.isFile() ? info.completeBaseName() : common::FileNamePart(place);
}

// A disc's name as part of a file name: no path delimiters or control
// characters, no leading period.
QString FileNameSafe(QString name) {
  for (QChar& c : name) {
    if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) c = u'_';
  }
  name = name.trimmed();
  if (name.startsWith(u'.')) name[0] = u'_';
  return name.isEmpty() ? QStringLiteral("DVD") : name;
}

QString TitleWords(int number) { return QStringLiteral("タイトル %1").arg(number); }

// "0:08", "12:34", "1:32:05": short enough for a row of the queue.
QString Length(qint64 milliseconds) {
  const qint64 seconds = (milliseconds + 500) / 1000;
  const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
  if (seconds < 3600) return QStringLiteral("%1:%2").arg(seconds / 60).arg(two(seconds % 60));
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(two(seconds % 3600 / 60))
      .arg(two(seconds % 60));
}

QString ProblemText(DiscProblem problem, const QString& shown) {
  switch (problem) {
    case DiscProblem::NotFound:
      return QStringLiteral("「%1」が見つかりません").arg(shown);
    case DiscProblem::NoVideoTs:
      return QStringLiteral("「%1」には DVD のフォルダ（VIDEO_TS）がありません").arg(shown);
    case DiscProblem::NotDvd:
      return QStringLiteral("「%1」は DVD-Video ではありません").arg(shown);
    case DiscProblem::Unreadable:
      return QStringLiteral("「%1」を読み込めません").arg(shown);
    case DiscProblem::DamagedInfo:
      return QStringLiteral("「%1」は DVD の情報（IFO ファイル）が壊れているため読み込めません")
          .arg(shown);
    case DiscProblem::Encrypted:
      return QStringLiteral("「%1」は暗号化（コピーガード）されたディスクのため変換できません")
          .arg(shown);
    case DiscProblem::NoTitle:
    case DiscProblem::MissingVob:
    case DiscProblem::ReadError:
      break;
  }
  return QStringLiteral("「%1」を読み込めません").arg(shown);
}

// Why a title that CheckReadable refused cannot be queued.
QString TitleProblemWords(DiscProblem problem) {
  return problem == DiscProblem::MissingVob ? QStringLiteral("VOB ファイルが見つかりません")
                                            : QStringLiteral("ディスクを読み込めません");
}

DiscSource SourceFor(const platform::dvd::Title& title, const QString& path,
                     const QString& discName, const QString& language) {
  DiscSource source;
  source.disc = path;
  source.discName = discName;
  source.title = title.number;
  source.milliseconds = std::llround(title.seconds * 1000);
  source.audioStreamId = ChooseAudioTrack(title.audio, language);
  source.width = title.width;
  source.height = title.height;
  source.aspectWidth = title.aspectWidth;
  source.aspectHeight = title.aspectHeight;
  return source;
}

}  // namespace

bool IsDiscPath(const QString& path) {
  const QFileInfo info(path);
  return info.isDir() || common::HasExtension(path, {".ISO"}) || IsNamed(path, "VIDEO_TS.IFO");
}

DiscTitles ListDiscTitles(const QString& path, const QString& language) {
  const QString shown = ShownName(path);
  DiscTitles result;
  try {
    const Disc disc(QFile::encodeName(path).toStdString());
    const QString label = QString::fromLatin1(disc.VolumeLabel().c_str());
    const QString name = label.isEmpty() ? NameWithoutLabel(path) : label;
    QStringList unreadable;
    QString reason;
    for (const platform::dvd::Title& title : disc.Titles()) {
      if (title.seconds < kShortestTitleSeconds) continue;
      try {
        disc.CheckReadable(title);
      } catch (const DiscError& error) {
        if (error.Problem() == DiscProblem::Encrypted) throw;
        unreadable << TitleWords(title.number);
        reason = TitleProblemWords(error.Problem());
        continue;
      }
      result.titles.push_back(SourceFor(title, path, name, language));
    }
    if (!unreadable.isEmpty()) {
      result.problem = QStringLiteral("「%1」の%2は読み込めないため追加しませんでした（%3）")
                           .arg(shown, unreadable.join(QStringLiteral("、")), reason);
    } else if (result.titles.empty()) {
      result.problem = QStringLiteral("「%1」には変換できるタイトルがありません").arg(shown);
    }
  } catch (const DiscError& error) {
    result.titles.clear();
    result.problem = ProblemText(error.Problem(), shown);
  }
  return result;
}

int ChooseAudioTrack(const std::vector<platform::dvd::AudioTrack>& tracks,
                     const QString& language) {
  if (tracks.empty()) return -1;
  for (const platform::dvd::AudioTrack& track : tracks) {
    if (!language.isEmpty() && QString::fromStdString(track.language) == language)
      return track.streamId;
  }
  return tracks.front().streamId;
}

QString PictureFilter(const DiscSource& title) {
  const double aspect = double(title.aspectWidth) / title.aspectHeight;
  const auto error = [aspect](double width, double height, double shape) {
    return std::abs(width * shape / height / aspect - 1);
  };
  for (const int entry : kMpeg1PixelShapes) {
    if (error(title.width, title.height, 10000.0 / entry) <= kAspectTolerance) return kDeinterlace;
  }
  // The width nearest the stored one at which a pixel shape of the table
  // shows the picture at its aspect.
  int bestWidth = 0;
  int bestEntry = 10000;
  for (const int entry : kMpeg1PixelShapes) {
    const double shape = 10000.0 / entry;
    const int width = 2 * static_cast<int>(std::lround(aspect * title.height / shape / 2));
    if (width <= 0 || error(width, title.height, shape) > kAspectTolerance) continue;
    if (bestWidth == 0 || std::abs(width - title.width) < std::abs(bestWidth - title.width)) {
      bestWidth = width;
      bestEntry = entry;
    }
  }
  if (bestWidth == 0) {  // square pixels always fit within a pixel's rounding
    bestWidth = 2 * static_cast<int>(std::lround(aspect * title.height / 2));
  }
  return kDeinterlace +
         QStringLiteral(",scale=%1:ih,setsar=10000/%2").arg(bestWidth).arg(bestEntry);
}

QString TitleText(const DiscSource& title) {
  return TitleWords(title.title) + QStringLiteral(" (") + Length(title.milliseconds) + u')';
}

QString DiscOutputName(const DiscSource& source) {
  if (source.title == 0) return source.vobName + QStringLiteral(".mpg");
  return FileNameSafe(source.discName) +
         QStringLiteral(" タイトル%1.mpg").arg(source.title, 2, 10, QChar(u'0'));
}

QString DiscCommandLine(const DiscSource& source, const QString& output) {
  if (source.title == 0) {
    return QStringLiteral(" -dvd_vob ") + source.vobName +
           ZoConvertInfoObjectList::BuildCommandLine(source.disc, output);
  }
  QString line = QStringLiteral(" -y -dvd_title %1 -i ").arg(source.title) +
                 platform::QuotePath(source.disc) + QStringLiteral(" -map 0:v:0");
  if (source.audioStreamId >= 0)
    line += QStringLiteral(" -map 0:i:") + StreamId(source.audioStreamId);
  line += QStringLiteral(" -vf ") + PictureFilter(source) +
          QStringLiteral(" -vcodec mpeg1video -b 4096kb");
  if (source.audioStreamId >= 0) {
    line += QStringLiteral(" -async 1000 -acodec mp2 -ac 2 -ar 48000 -ab 256k");
  } else {
    line += QStringLiteral(" -an");
  }
  return line + QStringLiteral(" -f mpeg ") + platform::QuotePath(output);
}

QString DiscVolumeLabel(const QString& disc) {
  try {
    return QString::fromLatin1(Disc(QFile::encodeName(disc).toStdString()).VolumeLabel().c_str());
  } catch (const DiscError&) {
    return QString();
  }
}

std::vector<ChapterFile> ListDiscChapterFiles(const QString& disc) {
  std::vector<ChapterFile> chapters;
  try {
    const Disc opened(QFile::encodeName(disc).toStdString());
    for (const platform::dvd::VobFile& file : opened.VobFiles()) {
      const QString name = QString::fromStdString(file.name);
      chapters.push_back({name, common::WithTrailingDelimiter(disc) + QStringLiteral("VIDEO_TS/") +
                                    name + QStringLiteral(".VOB")});
    }
  } catch (const DiscError&) {
    chapters.clear();
  }
  return chapters;
}

QString ItemCaption(const ZoConvertInfoObject& item) {
  if (item.Disc && item.Disc->title > 0) return item.Disc->discName + u' ' + TitleText(*item.Disc);
  return common::FileNamePart(item.SourceFileName);
}

QString ItemOutputPath(const QString& saveDir, const ZoConvertInfoObject& item) {
  if (item.Disc) return saveDir + DiscOutputName(*item.Disc);
  return OutputPathFor(saveDir, item.SourceFileName);
}

QString ItemCommandLine(const ZoConvertInfoObject& item, const QString& output) {
  if (item.Disc) return DiscCommandLine(*item.Disc, output);
  return ZoConvertInfoObjectList::BuildCommandLine(item.SourceFileName, output);
}

}  // namespace discloom
