// DVD titles in DiscLoom's queue: which titles a disc gives, what they are
// called, and the converter line of each.

#include "discloom/core/DiscSource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cmath>

#include "common/ConvertFailure.h"
#include "discloom/core/ZoConvertInfo.h"
#include "platform/process/DosCommand.h"
#include "tests/support/Converters.h"
#include "tests/support/DvdMaker.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/TempFolder.h"

namespace {

using discloom::DiscSource;
using platform::dvd::AudioTrack;
using testing_support::TempFolder;

// A title with only disc, number and picture set; aspectWidth and aspectHeight give the display
// shape, and every other field keeps DiscSource's defaults.
DiscSource Title(int width, int height, int aspectWidth, int aspectHeight) {
  DiscSource title;
  title.disc = "/media/DVD";
  title.discName = "DVD";
  title.title = 1;
  title.width = width;
  title.height = height;
  title.aspectWidth = aspectWidth;
  title.aspectHeight = aspectHeight;
  return title;
}

TEST(DiscSource, ThePictureKeepsItsAspectWhereMpeg1CanCarryIt) {
  const QString deinterlace = "bwdif=mode=send_frame:parity=auto:deint=interlaced";
  struct Case {
    DiscSource title;
    QString filter;
  };
  // The pixel shape a title needs is display aspect over width/height. For 720x576 at 16:9 that is
  // 16·576/(9·720) = 64/45, which MPEG-1 can carry, so only the deinterlacer is added. For 720x480
  // at 4:3 it is 8/9, which MPEG-1 cannot carry, so the width is scaled to 700 and the sample
  // aspect is set to 10000/10950.
  const Case cases[] = {
      {Title(720, 576, 16, 9), deinterlace},  // 64:45 is in the table
      {Title(720, 480, 16, 9), deinterlace},  // so is 32:27
      {Title(704, 480, 4, 3), deinterlace},   // 10:11 within half a percent of an entry
      {Title(352, 240, 4, 3), deinterlace},
      {Title(720, 480, 4, 3), deinterlace + ",scale=700:ih,setsar=10000/10950"},
      {Title(720, 576, 4, 3), deinterlace + ",scale=704:ih,setsar=10000/9157"},
      {Title(352, 576, 4, 3), deinterlace + ",scale=518:ih,setsar=10000/6735"},
  };
  for (const Case& c : cases) {
    const QString filter = discloom::PictureFilter(c.title);
    EXPECT_EQ(filter, c.filter) << c.title.width << "x" << c.title.height;
    // Whatever the width, the shape shown is the source's within 0.5 %.
    const QRegularExpressionMatch scale =
        QRegularExpression("scale=(\\d+):ih,setsar=10000/(\\d+)").match(filter);
    // Titles whose shape MPEG-1 carries get no scale or setsar, so there is nothing to measure.
    if (!scale.hasMatch()) continue;
    // Shown width over height is scaled width × sample aspect / height; for 720x480 at 4:3 that is
    // 700·10000/10950/480 ≈ 1.3318, which is 0.11 % short of 4/3.
    const double shown =
        scale.captured(1).toDouble() * 10000 / scale.captured(2).toDouble() / c.title.height;
    const double aspect = double(c.title.aspectWidth) / c.title.aspectHeight;
    EXPECT_LT(std::abs(shown / aspect - 1), 0.005) << filter.toStdString();
  }
}

TEST(DiscSource, TheSoundOfTheDesktopsLanguageIsChosenElseTheFirst) {
  // The result is a stream ID. The first track whose language equals the desktop's wins, an
  // unmatched language falls back to the first track, and an empty list gives -1. A first track
  // with no language does not stop a matching second one from being chosen.
  const std::vector<AudioTrack> two = {{0x80, "ac3", 6, "en"}, {0x81, "ac3", 2, "ja"}};
  const std::vector<AudioTrack> unnamed = {{0x1c0, "mpeg", 2, ""}, {0x1c1, "mpeg", 2, "ja"}};
  EXPECT_EQ(discloom::ChooseAudioTrack(two, "ja"), 0x81);
  EXPECT_EQ(discloom::ChooseAudioTrack(two, "en"), 0x80);
  EXPECT_EQ(discloom::ChooseAudioTrack(two, "fr"), 0x80);
  EXPECT_EQ(discloom::ChooseAudioTrack(two, ""), 0x80);
  EXPECT_EQ(discloom::ChooseAudioTrack(unnamed, "ja"), 0x1c1);
  EXPECT_EQ(discloom::ChooseAudioTrack(unnamed, "de"), 0x1c0);
  EXPECT_EQ(discloom::ChooseAudioTrack({}, "ja"), -1);
}

TEST(DiscSource, TitlesAreNamedByDiscNumberAndLength) {
  struct Case {
    QString discName;
    int number;
    qint64 milliseconds;
    QString text;
    QString output;
  };
  // Lengths are rounded to whole seconds and shown as m:ss, or h:mm:ss from an hour up: 59500 ms
  // gives 1:00, and 5523400 ms gives 1:32:03. Output names pad the number to two digits, turn
  // slashes and backslashes into underscores, replace a leading dot, and fall back to DVD for an
  // empty disc name.
  const Case cases[] = {
      {"HOLIDAY_2019", 3, 754000, "タイトル 3 (12:34)", "HOLIDAY_2019 タイトル03.mpg"},
      {"MY DISC", 12, 59500, "タイトル 12 (1:00)", "MY DISC タイトル12.mpg"},
      {"FILM", 1, 5'523'400, "タイトル 1 (1:32:03)", "FILM タイトル01.mpg"},
      {"a/b\\c", 2, 4000, "タイトル 2 (0:04)", "a_b_c タイトル02.mpg"},
      {".hidden", 2, 4000, "タイトル 2 (0:04)", "_hidden タイトル02.mpg"},
      {"", 2, 4000, "タイトル 2 (0:04)", "DVD タイトル02.mpg"},
  };
  for (const Case& c : cases) {
    DiscSource title;
    title.discName = c.discName;
    title.title = c.number;
    title.milliseconds = c.milliseconds;
    EXPECT_EQ(discloom::TitleText(title), c.text);
    EXPECT_EQ(discloom::DiscOutputName(title), c.output);
  }
}

TEST(DiscSource, CommandLinesNameTheTitleOrTheFileOfTheDisc) {
  DiscSource title = Title(720, 576, 16, 9);
  title.disc = "/home/ユーザー/My \"Disc\".iso";
  title.title = 2;
  title.audioStreamId = 0x81;
  // The chosen sound is mapped by its stream ID and encoded as MP2. The disc path is quoted with
  // its inner quotes backslash-escaped, and the line starts with a space so it can follow the
  // program name.
  EXPECT_EQ(discloom::DiscCommandLine(title, "/out/DVD タイトル02.mpg"),
            " -y -dvd_title 2 -i \"/home/ユーザー/My \\\"Disc\\\".iso\" -map 0:v:0 -map 0:i:0x81"
            " -vf bwdif=mode=send_frame:parity=auto:deint=interlaced -vcodec mpeg1video"
            " -b 4096kb -async 1000 -acodec mp2 -ac 2 -ar 48000 -ab 256k -f mpeg"
            " \"/out/DVD タイトル02.mpg\"");
  // -1 means no sound: only the video is mapped, and -an replaces every audio option.
  title.audioStreamId = -1;
  EXPECT_EQ(discloom::DiscCommandLine(title, "/out/o.mpg"),
            " -y -dvd_title 2 -i \"/home/ユーザー/My \\\"Disc\\\".iso\" -map 0:v:0"
            " -vf bwdif=mode=send_frame:parity=auto:deint=interlaced -vcodec mpeg1video"
            " -b 4096kb -an -f mpeg \"/out/o.mpg\"");

  // A title number of 0 with a VOB name gives -dvd_vob and that name in front of the plain file
  // line for the disc path; the output is named after the VOB alone.
  const DiscSource vob{"/dev/sr0", "", 0, "VTS_01_1"};
  EXPECT_EQ(discloom::DiscCommandLine(vob, "/out/VTS_01_1.mpg"),
            " -dvd_vob VTS_01_1" + discloom::ZoConvertInfoObjectList::BuildCommandLine(
                                       "/dev/sr0", "/out/VTS_01_1.mpg"));
  EXPECT_EQ(discloom::DiscOutputName(vob), "VTS_01_1.mpg");
}

TEST(DiscSource, AnItemIsCaptionedNamedAndConvertedAsWhatItReads) {
  // Without Disc, the item is a plain file: its file name is the caption, its base name with .mpg
  // is the output, and the plain line converts it.
  discloom::ZoConvertInfoObject file("/media/DVD/VIDEO_TS/VTS_01_1.VOB");
  EXPECT_EQ(discloom::ItemCaption(file), "VTS_01_1.VOB");
  EXPECT_EQ(discloom::ItemOutputPath("/out/", file), "/out/VTS_01_1.mpg");
  EXPECT_EQ(discloom::ItemCommandLine(file, "/out/VTS_01_1.mpg"),
            discloom::ZoConvertInfoObjectList::BuildCommandLine(file.SourceFileName,
                                                                "/out/VTS_01_1.mpg"));

  discloom::ZoConvertInfoObject title("/home/user/holiday.iso");
  // Once Disc holds a title, caption, output name and command line all come from the title instead
  // of the .iso path.
  title.Disc = Title(720, 576, 16, 9);
  title.Disc->discName = "HOLIDAY";
  title.Disc->milliseconds = 65000;
  EXPECT_EQ(discloom::ItemCaption(title), "HOLIDAY タイトル 1 (1:05)");
  EXPECT_EQ(discloom::ItemOutputPath("/out/", title), "/out/HOLIDAY タイトル01.mpg");
  EXPECT_EQ(discloom::ItemCommandLine(title, "/out/x.mpg"),
            discloom::DiscCommandLine(*title.Disc, "/out/x.mpg"));

  // A VOB name on a DiscSource gives the same caption and .mpg name that a plain file of that name
  // would get.
  discloom::ZoConvertInfoObject unmounted("/dev/sr0/VIDEO_TS/VTS_02_1.VOB");
  unmounted.Disc = DiscSource{"/dev/sr0", "", 0, "VTS_02_1"};
  EXPECT_EQ(discloom::ItemCaption(unmounted), "VTS_02_1.VOB");
  EXPECT_EQ(discloom::ItemOutputPath("/out/", unmounted), "/out/VTS_02_1.mpg");
}

TEST(DiscSource, TheFrontsWordsForADiscBecomeReasons) {
  struct Case {
    QString line;
    QString reason;
  };
  const Case cases[] = {
      {"lib/ffmpeg: the DVD is encrypted (CSS): sector 9 of title set 1 of /dev/sr0 is scrambled",
       "暗号化（コピーガード）されたディスクです"},
      {"lib/ffmpeg: DVD read error at sector 4 of title set 1 of d",
       "ディスクを読み込めませんでした"},
      {"lib/ffmpeg: a VOB file is missing: sector 9 of title set 1 of d lies beyond its VOB files",
       "ディスクの VOB ファイルが見つかりません"},
      {"lib/ffmpeg: the disc has no title 4: d", "ディスクにそのタイトルがありません"},
      {"lib/ffmpeg: no such file or folder: /media/DVD", "ファイルまたはフォルダが見つかりません"},
      {"lib/ffmpeg: damaged DVD information on d: title 2",
       "ディスクの情報（IFO ファイル）が壊れています"},
  };
  for (const Case& c : cases) {
    // Neither the earlier progress line nor the exit status of 128 + 9 decides the reason; the
    // converter's message about the disc does.
    EXPECT_EQ(common::FailureReasonFor({"frame=  10 fps=0.0 time=00:00:00.40 bitrate=1k", c.line},
                                       128 + 9),
              c.reason);
  }
}

// A disc's folder with three titles of 3, 4 and 5 seconds and a 1-second
// one between them; PAL 4:3, two sound tracks (English, Japanese).
class ListedDisc : public ::testing::Test {
 protected:
  // Built once for the whole suite and shared by its tests; folder_ is created here and deleted in
  // TearDownTestSuite. A failing ASSERT here ends only this function.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    testing_support::DvdLayout layout{.audioLanguages = {"en", "ja"}};
    // Titles are made in this order, so the 1-second title 2 sits between the others.
    for (const double seconds : {3.0, 1.0, 4.0, 5.0}) {
      const QString clip = (*folder_)(QString("clip%1.mpg").arg(seconds));
      QString log;
      ASSERT_TRUE(testing_support::MakeDvdClip(
          clip, {.seconds = seconds, .sounds = {{"ac3", 440}, {"ac3", 880}}}, &log))
          << log.toStdString();
      layout.titles.push_back({{clip}});
    }
    ASSERT_EQ(testing_support::AuthorDvd((*folder_)("夏休み"), layout), "");
  }
  static void TearDownTestSuite() { delete folder_; }
  static QString Disc() { return (*folder_)("夏休み"); }
  // Copies only the VIDEO_TS files into a folder named copy, which is why the problems below quote
  // that name. Each copy can be altered without touching the shared disc.
  static QString CopyOfDisc(const TempFolder& into) {
    const QString videoTs = into.MakeFolder("copy/VIDEO_TS");
    for (const QString& name : QDir(Disc() + "/VIDEO_TS").entryList(QDir::Files))
      EXPECT_TRUE(QFile::copy(Disc() + "/VIDEO_TS/" + name, videoTs + "/" + name));
    return into("copy");
  }

  static TempFolder* folder_;
};
TempFolder* ListedDisc::folder_ = nullptr;

TEST_F(ListedDisc, TitlesLongEnoughAreListedWithTheirLengthAndSound) {
  const discloom::DiscTitles disc = discloom::ListDiscTitles(Disc(), "ja");
  EXPECT_EQ(disc.problem, "");
  // Title 2 lasts 1 second and is left out, so the listed titles are numbers 1, 3 and 4, each
  // within 100 ms of 3, 4 and 5 seconds.
  ASSERT_EQ(disc.titles.size(), 3u);
  const int numbers[] = {1, 3, 4};
  const qint64 lengths[] = {3000, 4000, 5000};
  for (size_t i = 0; i < 3; ++i) {
    const DiscSource& title = disc.titles[i];
    EXPECT_EQ(title.disc, Disc());
    EXPECT_EQ(title.discName, "夏休み");
    EXPECT_EQ(title.title, numbers[i]);
    EXPECT_NEAR(double(title.milliseconds), double(lengths[i]), 100);
    EXPECT_EQ(title.audioStreamId, 0x81);  // Japanese
    EXPECT_EQ(QSize(title.width, title.height), QSize(720, 576));
    EXPECT_EQ(title.aspectWidth, 4);
  }
  // en matches the first track, and de matches none and falls back to it.
  EXPECT_EQ(discloom::ListDiscTitles(Disc(), "en").titles[0].audioStreamId, 0x80);
  EXPECT_EQ(discloom::ListDiscTitles(Disc(), "de").titles[0].audioStreamId, 0x80);
}

TEST_F(ListedDisc, TheFolderItsVideoTsItsIfoAndAnImageGiveTheSameTitles) {
  TempFolder out;
  ASSERT_EQ(testing_support::MakeDiscImage(Disc(), out("summer.iso"), "SUMMER_2019"), "");
  // The folder with or without a slash, its VIDEO_TS, the VIDEO_TS.IFO inside it and an image all
  // list the same titles. Each title keeps the path exactly as given, and an image is named by its
  // volume name instead of the folder's.
  const QString spellings[] = {Disc(), Disc() + "/", Disc() + "/VIDEO_TS",
                               Disc() + "/VIDEO_TS/VIDEO_TS.IFO", out("summer.iso")};
  for (const QString& path : spellings) {
    EXPECT_TRUE(discloom::IsDiscPath(path)) << path.toStdString();
    const discloom::DiscTitles disc = discloom::ListDiscTitles(path, "ja");
    ASSERT_EQ(disc.titles.size(), 3u) << path.toStdString();
    EXPECT_EQ(disc.titles[0].discName, path.endsWith(".iso") ? "SUMMER_2019" : "夏休み");
    EXPECT_EQ(disc.titles[2].title, 4);
    EXPECT_EQ(disc.titles[2].disc, path);
  }
  // An upper-case .ISO name is enough for IsDiscPath without the file existing, while a single VOB
  // or a title set's IFO is not a disc.
  EXPECT_TRUE(discloom::IsDiscPath("/nowhere/movie.ISO"));
  EXPECT_FALSE(discloom::IsDiscPath("/nowhere/VTS_01_1.VOB"));
  EXPECT_FALSE(discloom::IsDiscPath("/nowhere/VTS_01_0.IFO"));
}

TEST_F(ListedDisc, WhatCannotBeQueuedIsSaidInJapanese) {
  TempFolder bad;
  bad.MakeFolder("写真");
  // Half a megabyte of zeros is no DVD-Video image, and an IFO filled with one repeated byte
  // counts as damaged.
  bad.Touch("zeros.iso", QByteArray(512 * 1024, '\0'));
  bad.Touch("damaged/VIDEO_TS/VIDEO_TS.IFO", QByteArray(6144, '\x55'));
  const QString missing = CopyOfDisc(bad);
  TempFolder other;
  const QString encrypted = CopyOfDisc(other);
  // ScrambleSectors returns a count, and it must be above zero for the encrypted case to test
  // anything.
  ASSERT_GT(testing_support::ScrambleSectors(encrypted + "/VIDEO_TS/VTS_01_1.VOB", 0), 0);
  TempFolder short1;
  ASSERT_TRUE(testing_support::MakeDvdClip(short1("still.mpg"), {.seconds = 1}));
  // A disc whose only title lasts 1 second has nothing to queue, because of the same length cut
  // that drops title 2 above.
  ASSERT_EQ(testing_support::AuthorDvd(short1("menu only"), {.titles = {{{short1("still.mpg")}}}}),
            "");

  struct Case {
    QString path;
    QString problem;
  };
  const Case cases[] = {
      {bad("none.iso"), "「none.iso」が見つかりません"},
      {bad("写真"), "「写真」には DVD のフォルダ（VIDEO_TS）がありません"},
      {bad("zeros.iso"), "「zeros.iso」は DVD-Video ではありません"},
      {bad("damaged"), "「damaged」は DVD の情報（IFO ファイル）が壊れているため読み込めません"},
      {encrypted, "「copy」は暗号化（コピーガード）されたディスクのため変換できません"},
      {encrypted + "/VIDEO_TS/VIDEO_TS.IFO",
       "「copy」は暗号化（コピーガード）されたディスクのため変換できません"},
      {short1("menu only"), "「menu only」には変換できるタイトルがありません"},
  };
  for (const Case& c : cases) {
    const discloom::DiscTitles disc = discloom::ListDiscTitles(c.path, "ja");
    EXPECT_TRUE(disc.titles.empty()) << c.path.toStdString();
    EXPECT_EQ(disc.problem, c.problem);
  }

  // A title set whose VOB file is gone: no title can be queued.
  ASSERT_TRUE(QFile::remove(missing + "/VIDEO_TS/VTS_01_1.VOB"));
  // Removing VTS_01_1.VOB makes titles 1, 3 and 4 unreadable, and all three are named in one
  // message with the cause in parentheses.
  const discloom::DiscTitles gone = discloom::ListDiscTitles(missing, "ja");
  EXPECT_TRUE(gone.titles.empty());
  EXPECT_EQ(gone.problem,
            "「copy」のタイトル 1、タイトル 3、タイトル 4は読み込めないため追加しませんでした"
            "（VOB ファイルが見つかりません）");
}

// Frames coded as progressive pass the deinterlacer untouched: the title's
// output is the output without it, byte for byte.
TEST_F(ListedDisc, AProgressiveTitleIsLeftAsItIs) {
  TempFolder out;
  platform::TDosCommand runner;
  runner.SetProgramFolder(testing_support::BuiltProgramFolder());
  DiscSource title = discloom::ListDiscTitles(Disc(), "ja").titles.front();
  title.aspectWidth = 16;  // no scaling either
  title.aspectHeight = 9;
  // At 720x576 and 16:9 the filter is the deinterlacer alone, as in the aspect test above, so
  // cutting the -vf option below leaves a line with no filter at all.
  const QString line = "lib/ffmpeg" + discloom::DiscCommandLine(title, out("with.mpg"));
  runner.CommandLine = line;
  ASSERT_EQ(runner.RunAndWait(), 0);
  QString without = line;
  without.replace(" -vf bwdif=mode=send_frame:parity=auto:deint=interlaced", "")
      .replace(out("with.mpg"), out("without.mpg"));
  runner.CommandLine = without;
  ASSERT_EQ(runner.RunAndWait(), 0);
  QFile with(out("with.mpg")), plain(out("without.mpg"));
  ASSERT_TRUE(with.open(QIODevice::ReadOnly) && plain.open(QIODevice::ReadOnly));
  EXPECT_EQ(with.readAll(), plain.readAll());
}

}  // namespace
