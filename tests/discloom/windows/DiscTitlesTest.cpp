// Whole DVD titles in DiscLoom's window: discs dropped or chosen, queued one
// row per title, converted through the real converter front, on DVD-Video
// folders and images made at test time.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QUrl>
#include <cmath>

#include "discloom/windows/UnitMain.h"
#include "platform/ui/PictureButton.h"
#include "tests/support/Converters.h"
#include "tests/support/DvdMaker.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempFolder.h"

namespace {

using discloom::TFormMain;
using testing_support::DvdClipOptions;
using testing_support::Probe;
using testing_support::ScriptedPrompts;
using testing_support::TempFolder;

QStringList Column(const TFormMain& window, int column) {
  QStringList texts;
  for (int row = 0; row < window.ListViewConvertFile->rowCount(); ++row)
    texts << window.ListViewConvertFile->item(row, column)->text();
  return texts;
}

void Drop(TFormMain& window, const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  window.DropFiles(urls);
}

// The system ffmpeg's report of a file through one audio or video filter.
QString FilterReport(const QString& path, const QStringList& filter) {
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  ffmpeg.start(testing_support::SystemFfmpeg(),
               QStringList{"-hide_banner", "-i", path} + filter + QStringList{"-f", "null", "-"});
  ffmpeg.waitForFinished(120000);
  return QString::fromUtf8(ffmpeg.readAll());
}

double MeanVolume(const QString& path) {
  const QRegularExpressionMatch match = QRegularExpression("mean_volume: (-?[0-9.]+) dB")
                                            .match(FilterReport(path, {"-af", "volumedetect"}));
  return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

// Frames that ffmpeg's interlace detector takes for interlaced, of all. The
// barcode's band is left out: the detector takes its sharp edges for
// combing now and then, whatever the frames are.
std::pair<int, int> InterlacedFrames(const QString& path) {
  const QRegularExpressionMatch match =
      QRegularExpression(
          "Multi frame detection: TFF: *(\\d+) BFF: *(\\d+) Progressive: *(\\d+) "
          "Undetermined: *(\\d+)")
          .match(FilterReport(path, {"-vf", "crop=iw:ih-32:0:0,idet", "-an"}));
  if (!match.hasMatch()) return {-1, -1};
  const int interlaced = match.captured(1).toInt() + match.captured(2).toInt();
  return {interlaced, interlaced + match.captured(3).toInt() + match.captured(4).toInt()};
}

// The display aspect of a video's picture as a player shows it.
double DisplayAspect(const QString& path) {
  const QStringList sar = Probe(path, "stream=sample_aspect_ratio", "v:0").split(':');
  const double width = Probe(path, "stream=width", "v:0").toDouble();
  const double height = Probe(path, "stream=height", "v:0").toDouble();
  if (sar.size() != 2 || height == 0) return 0;
  return width * sar[0].toDouble() / sar[1].toDouble() / height;
}

// Three discs, each made when a test first asks for it (ctest runs every
// test in a process of its own): a folder of PAL 16:9 titles of 3, 1, 4 and 5
// seconds (one Japanese track), an NTSC 4:3 image with an English (silent)
// and a Japanese (sounding) track, and a folder with one interlaced PAL 4:3
// title. Their clips keep the names asked for below.
class DiscTitles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = new TempFolder; }
  static void TearDownTestSuite() { delete folder_; }

  // The disc or clip `name`, made with the disc it belongs to.
  static QString Disc(const QString& name) {
    const TempFolder& f = *folder_;
    QString log;
    const auto clip = [&](const QString& clipName, const DvdClipOptions& options) {
      EXPECT_TRUE(testing_support::MakeDvdClip(f(clipName), options, &log)) << log.toStdString();
      return f(clipName);
    };
    if (name == "夏の旅行" || name.startsWith("trip")) {
      if (QFile::exists(f("夏の旅行"))) return f(name);
      testing_support::DvdLayout trip{.wide = true, .audioLanguages = {"ja"}};
      for (const auto& [seconds, first] :
           {std::pair{3.0, 0}, {1.0, 500}, {4.0, 1000}, {5.0, 2000}}) {
        const DvdClipOptions options{.seconds = seconds, .wide = true, .firstFrame = first};
        trip.titles.push_back({{clip(QString("trip%1.mpg").arg(first), options)}});
      }
      EXPECT_EQ(testing_support::AuthorDvd(f("夏の旅行"), trip), "");
    } else if (name == "second.iso" || name == "ntsc.mpg") {
      if (QFile::exists(f("second.iso"))) return f(name);
      const QString ntsc =
          clip("ntsc.mpg", {.seconds = 4, .pal = false, .sounds = {{"ac3", 0}, {"ac3", 1000}}});
      EXPECT_EQ(
          testing_support::AuthorDvd(
              f("ntsc"), {.pal = false, .audioLanguages = {"en", "ja"}, .titles = {{{ntsc}}}}),
          "");
      EXPECT_EQ(testing_support::MakeDiscImage(f("ntsc"), f("second.iso"), "SECOND_DISC"), "");
    } else if (name == "camcorder" || name == "interlaced.mpg") {
      if (QFile::exists(f("camcorder"))) return f(name);
      const QString interlaced =
          clip("interlaced.mpg", {.seconds = 4, .picture = "mandelbrot", .interlaced = true});
      EXPECT_EQ(testing_support::AuthorDvd(f("camcorder"), {.titles = {{{interlaced}}}}), "");
    }
    return f(name);
  }

  DiscTitles() : window(prompts) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    window.ConvertRun.SetConverterFolder(testing_support::BuiltProgramFolder());
    window.EditSaveDir->setText(out.Path() + "/");
  }
  ~DiscTitles() override { QLocale::setDefault(QLocale::c()); }

  // Converts the queue; returns the message that ended the run.
  QString Convert() {
    prompts.ExpectMessage();
    window.BtnConvertClick();
    return prompts.Shown().empty() ? QString() : prompts.Shown().back().text;
  }
  // A copy of a disc folder, to spoil.
  QString CopyOf(const QString& name, const TempFolder& into) {
    const QString videoTs = into.MakeFolder(name + "/VIDEO_TS");
    for (const QString& file : QDir(Disc(name) + "/VIDEO_TS").entryList(QDir::Files))
      EXPECT_TRUE(QFile::copy(Disc(name) + "/VIDEO_TS/" + file, videoTs + "/" + file));
    return into(name);
  }

  static TempFolder* folder_;
  TempFolder out;
  ScriptedPrompts prompts;
  TFormMain window;
};
TempFolder* DiscTitles::folder_ = nullptr;

TEST_F(DiscTitles, TitlesOfTwoDiscsQueueAndConvertWithExactlyTheirFrames) {
  Drop(window, {Disc("夏の旅行"), Disc("second.iso")});
  EXPECT_TRUE(prompts.Shown().empty());
  EXPECT_EQ(Column(window, 0),
            QStringList({"夏の旅行 タイトル 1 (0:03)", "夏の旅行 タイトル 3 (0:04)",
                         "夏の旅行 タイトル 4 (0:05)", "SECOND_DISC タイトル 1 (0:04)"}));
  EXPECT_EQ(Column(window, 1), QStringList(4, "変換待ち"));

  EXPECT_EQ(Convert(), "変換が完了しました");
  EXPECT_EQ(Column(window, 1), QStringList(4, "変換完了"));
  const std::pair<QString, QString> outputs[] = {
      {"夏の旅行 タイトル01.mpg", "trip0.mpg"},
      {"夏の旅行 タイトル03.mpg", "trip1000.mpg"},
      {"夏の旅行 タイトル04.mpg", "trip2000.mpg"},
      {"SECOND_DISC タイトル01.mpg", "ntsc.mpg"},
  };
  for (const auto& [name, source] : outputs) {
    const QString output = out(name);
    ASSERT_TRUE(QFile::exists(output)) << name.toStdString();
    EXPECT_EQ(Probe(output, "stream=codec_name", "v:0"), "mpeg1video");
    EXPECT_EQ(Probe(output, "stream=codec_name", "a:0"), "mp2");
    EXPECT_EQ(Probe(output, "stream=sample_rate", "a:0"), "48000");
    const std::vector<int> frames = testing_support::ReadFrameBarcodes(output);
    EXPECT_EQ(frames, testing_support::ReadFrameBarcodes(Disc(source))) << name.toStdString();
    EXPECT_NEAR(Probe(output, "format=duration").toDouble(),
                Probe(Disc(source), "format=duration").toDouble(), 0.1);
  }
  // Each kept its own frame rate, and its shape: 16:9 as it was, 4:3 at a
  // width MPEG-1 can show at 4:3.
  EXPECT_EQ(Probe(out("夏の旅行 タイトル01.mpg"), "stream=r_frame_rate", "v:0"), "25/1");
  EXPECT_EQ(Probe(out("SECOND_DISC タイトル01.mpg"), "stream=r_frame_rate", "v:0"), "30000/1001");
  EXPECT_NEAR(DisplayAspect(out("夏の旅行 タイトル01.mpg")) / (16.0 / 9), 1, 0.005);
  EXPECT_NEAR(DisplayAspect(out("SECOND_DISC タイトル01.mpg")) / (4.0 / 3), 1, 0.005);
}

TEST_F(DiscTitles, TheSoundIsTheTrackOfTheDesktopsLanguage) {
  for (const auto& [language, sounding] :
       {std::pair{QLocale::Japanese, true}, {QLocale::English, false}, {QLocale::German, false}}) {
    QLocale::setDefault(QLocale(language));
    window.ConvertList.RemoveFinished();
    Drop(window, {Disc("second.iso")});
    prompts.Clear();
    EXPECT_EQ(Convert(), "変換が完了しました");
    const QString output = window.ConvertList.GetConvertInfo(0).OutputFileName;
    const double volume = MeanVolume(output);
    if (sounding) {
      EXPECT_GT(volume, -40) << QLocale::languageToString(language).toStdString();
    } else {
      EXPECT_LT(volume, -80) << QLocale::languageToString(language).toStdString();
    }
    window.RemoveFinished();
  }
}

TEST_F(DiscTitles, AnInterlacedTitleComesOutProgressiveAtItsFrameRate) {
  const auto [sourceInterlaced, sourceFrames] = InterlacedFrames(Disc("interlaced.mpg"));
  ASSERT_GT(sourceInterlaced, sourceFrames * 9 / 10);  // the source combs

  Drop(window, {Disc("camcorder")});
  ASSERT_EQ(Column(window, 0), QStringList({"camcorder タイトル 1 (0:04)"}));
  EXPECT_EQ(Convert(), "変換が完了しました");
  const QString output = out("camcorder タイトル01.mpg");
  const auto [interlaced, frames] = InterlacedFrames(output);
  EXPECT_EQ(frames, 100);
  EXPECT_EQ(interlaced, 0) << "of " << frames;
  EXPECT_EQ(Probe(output, "stream=r_frame_rate", "v:0"), "25/1");
  EXPECT_NEAR(DisplayAspect(output) / (4.0 / 3), 1, 0.005);
  EXPECT_EQ(testing_support::ReadFrameBarcodes(output),
            testing_support::ReadFrameBarcodes(Disc("interlaced.mpg")));
}

TEST_F(DiscTitles, TheOpenDialogQueuesAnImagesTitlesAndAFoldersIfo) {
  prompts.ExpectOpenFile(Disc("second.iso"));
  prompts.ExpectOpenFile(Disc("camcorder") + "/VIDEO_TS/VIDEO_TS.IFO");
  window.PngBtnAddFile->click();
  window.PngBtnAddFile->click();
  EXPECT_EQ(Column(window, 0),
            QStringList({"SECOND_DISC タイトル 1 (0:04)", "camcorder タイトル 1 (0:04)"}));
}

TEST_F(DiscTitles, WhatIsNoReadableDiscIsToldAndNothingQueued) {
  TempFolder bad;
  const QString notADisc = bad.MakeFolder("movie.VOB");
  bad.Touch("fake.iso", QByteArray(64 * 1024, 'x'));
  const QString encrypted = CopyOf("camcorder", bad);
  ASSERT_GT(testing_support::ScrambleSectors(encrypted + "/VIDEO_TS/VTS_01_1.VOB", 0), 0);
  for (int i = 0; i < 3; ++i) prompts.ExpectMessage();
  Drop(window, {notADisc, bad("fake.iso"), encrypted, "/d/a.VOB"});

  QStringList shown;
  for (const auto& prompt : prompts.Shown()) {
    shown << prompt.text;
    EXPECT_EQ(prompt.caption, "情報");
  }
  EXPECT_EQ(
      shown,
      QStringList({"「movie.VOB」には DVD のフォルダ（VIDEO_TS）がありません",
                   "「fake.iso」は DVD-Video ではありません",
                   "「camcorder」は暗号化（コピーガード）されたディスクのため変換できません"}));
  EXPECT_EQ(Column(window, 0), QStringList({"a.VOB"}));
  EXPECT_TRUE(window.PngBtnConvertMovie->isEnabled());
  EXPECT_TRUE(window.PngBtnAddFile->isEnabled());
}

// A title that lies in two VOB files (cut at a sector in its middle, where a
// disc's 1 GiB files are cut) converts as one output with every frame once.
TEST_F(DiscTitles, ATitleOverTwoVobFilesComesOutWhole) {
  TempFolder split;
  const QString disc = CopyOf("夏の旅行", split);
  const QString first = disc + "/VIDEO_TS/VTS_01_1.VOB";
  QFile vob(first);
  ASSERT_TRUE(vob.open(QIODevice::ReadOnly));
  const QByteArray bytes = vob.readAll();
  vob.close();
  // Within the last title (the last 5 s of the file), at a sector boundary.
  const qsizetype cut = (bytes.size() - bytes.size() / 6) / 2048 * 2048;
  QFile part1(first), part2(disc + "/VIDEO_TS/VTS_01_2.VOB");
  ASSERT_TRUE(part1.open(QIODevice::WriteOnly) && part2.open(QIODevice::WriteOnly));
  part1.write(bytes.left(cut));
  part2.write(bytes.mid(cut));
  part1.close();
  part2.close();

  Drop(window, {disc});
  ASSERT_EQ(window.ConvertList.Count(), 3);
  window.ConvertList.Delete(0);
  window.ConvertList.Delete(0);
  window.RefreshFileList();
  EXPECT_EQ(Convert(), "変換が完了しました");
  const QString output = out("夏の旅行 タイトル04.mpg");
  EXPECT_EQ(testing_support::ReadFrameBarcodes(output),
            testing_support::ReadFrameBarcodes(Disc("trip2000.mpg")));
  EXPECT_NEAR(Probe(output, "format=duration").toDouble(), 5.0, 0.1);
}

// A title that cannot be read to its end fails with the reason, and leaves
// no file; the titles before it are converted.
TEST_F(DiscTitles, ATitleThatCannotBeReadToItsEndFailsWithItsReason) {
  TempFolder spoilt;
  const QString disc = CopyOf("夏の旅行", spoilt);
  Drop(window, {disc});
  ASSERT_EQ(window.ConvertList.Count(), 3);
  const QString vob = disc + "/VIDEO_TS/VTS_01_1.VOB";
  ASSERT_GT(testing_support::ScrambleSectors(vob, int(QFileInfo(vob).size() / 2048) - 100), 0);

  const QString message = Convert();
  EXPECT_EQ(Column(window, 1),
            QStringList(
                {"変換完了", "変換完了", "変換失敗（暗号化（コピーガード）されたディスクです）"}));
  EXPECT_EQ(message,
            "変換が終わりました。1 件の動画を変換できませんでした。\n"
            "夏の旅行 タイトル 4 (0:05)：暗号化（コピーガード）されたディスクです");
  EXPECT_FALSE(QFile::exists(out("夏の旅行 タイトル04.mpg")));
  EXPECT_TRUE(QFile::exists(out("夏の旅行 タイトル03.mpg")));
}

}  // namespace
