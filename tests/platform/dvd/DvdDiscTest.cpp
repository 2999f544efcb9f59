// The disc library on DVD-Video folders and images made at test time.

#include "platform/dvd/DvdDisc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <array>
#include <cstring>

#include "tests/support/DvdMaker.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::dvd::Disc;
using platform::dvd::DiscError;
using platform::dvd::DiscProblem;
using testing_support::DvdClipOptions;
using testing_support::DvdLayout;
using testing_support::TempFolder;

// Paths go to the disc library as bytes in the local file-name encoding; the same bytes are what
// FileBytes paths are compared with below.
std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Collects a whole title through the library's read callback, appending every chunk and returning
// true each time; GetTitle throws DiscError for a title number the disc lacks.
QByteArray ReadWhole(const Disc& disc, int title) {
  QByteArray bytes;
  disc.ReadTitle(disc.GetTitle(title), [&](const std::uint8_t* data, std::size_t size) {
    bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return true;
  });
  return bytes;
}

// The bytes of files a title or a VOB file lies in, read one after another
// as another program reads them.
QByteArray ReadPieces(const std::vector<platform::dvd::FileBytes>& pieces) {
  // Each piece names a file and a byte range from first up to end; end - first bytes are read from
  // first, and the pieces are joined in their given order.
  QByteArray bytes;
  for (const platform::dvd::FileBytes& piece : pieces) {
    QFile file(QFile::decodeName(piece.path.c_str()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << piece.path;
    EXPECT_TRUE(file.seek(piece.first));
    bytes += file.read(piece.end - piece.first);
  }
  return bytes;
}

// Returns the path so a test can write a file and use its name in one expression; a failed open is
// only reported, not fatal.
QString WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

// FramesFrom(1000, 100) gives 1000 up to 1099, the barcodes expected of a four-second PAL title
// whose clip starts at frame 1000.
std::vector<int> FramesFrom(int first, int count) {
  std::vector<int> frames;
  for (int i = 0; i < count; ++i) frames.push_back(first + i);
  return frames;
}

// Opening must throw DiscError, whose problem is returned; a path that opens is a test failure,
// and NotFound is then returned only so the function has a value.
DiscProblem ProblemOpening(const QString& path) {
  try {
    Disc disc(Bytes(path));
  } catch (const DiscError& error) {
    return error.Problem();
  }
  ADD_FAILURE() << "opened " << path.toStdString();
  return DiscProblem::NotFound;
}

// One title set with three titles of 3, 4 and 5 seconds (PAL 16:9, AC-3,
// English), each clip's barcode starting at a thousand apart; the first
// title has two chapters.
class ThreeTitles : public ::testing::Test {
 protected:
  // The disc is authored once for the whole suite and shared by every test; tests that change
  // files first copy its VIDEO_TS folder.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    DvdLayout layout{.pal = true, .wide = true, .audioLanguages = {"en"}, .titles = {}};
    for (int i = 0; i < 3; ++i) {
      const QString clip = (*folder_)(QString("clip%1.mpg").arg(i));
      QString log;
      ASSERT_TRUE(testing_support::MakeDvdClip(
          clip, {.seconds = 3.0 + i, .wide = true, .firstFrame = 1000 * i}, &log))
          << log.toStdString();
      // Only the first title gets the chapter list "0,0:01", which yields its two chapters; the
      // other titles get an empty list and one chapter each.
      layout.titles.push_back({{clip}, i == 0 ? "0,0:01" : ""});
    }
    ASSERT_EQ(testing_support::AuthorDvd((*folder_)("disc"), layout), "");
  }
  static void TearDownTestSuite() { delete folder_; }
  static QString Disc() { return (*folder_)("disc"); }

  // Created in SetUpTestSuite and deleted in TearDownTestSuite, so the authored disc lasts exactly
  // as long as the suite.
  static TempFolder* folder_;
};
TempFolder* ThreeTitles::folder_ = nullptr;

TEST_F(ThreeTitles, ListsEachTitleWithItsLengthChaptersSoundAndPicture) {
  const platform::dvd::Disc disc(Bytes(Disc()));
  ASSERT_EQ(disc.Titles().size(), 3u);
  EXPECT_EQ(disc.VolumeLabel(), "");  // a folder has none
  for (int i = 0; i < 3; ++i) {
    const platform::dvd::Title& title = disc.Titles()[static_cast<size_t>(i)];
    EXPECT_EQ(title.number, i + 1);
    EXPECT_EQ(title.titleSet, 1);
    EXPECT_NEAR(title.seconds, 3.0 + i, 0.1) << i;
    EXPECT_EQ(title.chapters, i == 0 ? 2 : 1);
    // PAL gives a 720 by 576 picture at 25/1 frames per second, and the single AC-3 track carries
    // stream id 0x80.
    EXPECT_EQ(title.width, 720);
    EXPECT_EQ(title.height, 576);
    EXPECT_EQ(title.aspectWidth, 16);
    EXPECT_EQ(title.aspectHeight, 9);
    EXPECT_EQ(title.frameRateNumerator, 25);
    EXPECT_EQ(title.frameRateDenominator, 1);
    ASSERT_EQ(title.audio.size(), 1u);
    EXPECT_EQ(title.audio[0].streamId, 0x80);
    EXPECT_EQ(title.audio[0].codec, "ac3");
    EXPECT_EQ(title.audio[0].language, "en");
  }
  // Title numbers run from 1 to 3, so asking for title 4 must throw.
  EXPECT_THROW(disc.GetTitle(4), DiscError);
}

TEST_F(ThreeTitles, ATitleReadsAsItsOwnFramesAndNoOther) {
  const platform::dvd::Disc disc(Bytes(Disc()));
  TempFolder out;
  for (int i = 0; i < 3; ++i) {
    // At 25 frames per second for 3 + i seconds, title i + 1 must hold exactly its own clip's
    // frames, e.g. title 2 holds barcodes 1000 to 1099 and none from its neighbours.
    const QString read = WriteFile(out(QString("title%1.vob").arg(i + 1)), ReadWhole(disc, i + 1));
    EXPECT_EQ(testing_support::ReadFrameBarcodes(read), FramesFrom(1000 * i, 25 * (3 + i))) << i;
    EXPECT_EQ(testing_support::Probe(read, "stream=id", "a:0"), "0x80");
  }
}

TEST_F(ThreeTitles, AnImageHoldsTheSameTitlesAndSectorsAsItsFolder) {
  TempFolder out;
  const QString image = out("disc.iso");
  // The image gets a volume label, which a folder cannot carry.
  ASSERT_EQ(testing_support::MakeDiscImage(Disc(), image, "HOLIDAY_2019"), "");
  const platform::dvd::Disc fromFolder(Bytes(Disc()));
  const platform::dvd::Disc fromImage(Bytes(image));
  EXPECT_EQ(fromImage.VolumeLabel(), "HOLIDAY_2019");
  ASSERT_EQ(fromImage.Titles().size(), fromFolder.Titles().size());
  for (size_t i = 0; i < fromImage.Titles().size(); ++i) {
    EXPECT_EQ(fromImage.Titles()[i].seconds, fromFolder.Titles()[i].seconds);
    EXPECT_EQ(fromImage.Titles()[i].cells.size(), fromFolder.Titles()[i].cells.size());
    const QByteArray whole = ReadWhole(fromFolder, int(i) + 1);
    // The image must give each title byte for byte what the folder gives.
    EXPECT_EQ(ReadWhole(fromImage, int(i) + 1), whole) << i;
    // Other programs can read the same bytes straight from the files.
    const std::vector<platform::dvd::FileBytes> inImage =
        fromImage.TitleBytes(fromImage.Titles()[i]);
    // In an image every title lies in the one image file, so TitleBytes yields a single piece
    // whose path is the image.
    ASSERT_EQ(inImage.size(), 1u);
    EXPECT_EQ(inImage[0].path, Bytes(image));
    EXPECT_EQ(ReadPieces(inImage), whole) << i;
    // For the folder the pieces point into the VOB files, and reading them straight must give the
    // same bytes the library reads.
    EXPECT_EQ(ReadPieces(fromFolder.TitleBytes(fromFolder.Titles()[i])), whole) << i;
  }
  QFile vob(Disc() + "/VIDEO_TS/VTS_01_1.VOB");
  ASSERT_TRUE(vob.open(QIODevice::ReadOnly));
  // VobFileBytes locates the VOB inside the image; its bytes must equal the VOB file of the source
  // folder, and it is the only VOB file listed.
  EXPECT_EQ(ReadPieces(fromImage.VobFileBytes("VTS_01_1")), vob.readAll());
  std::vector<std::string> names;
  for (const platform::dvd::VobFile& file : fromImage.VobFiles()) names.push_back(file.name);
  EXPECT_EQ(names, std::vector<std::string>({"VTS_01_1"}));

  // A label in Japanese is not passed on as letters the library misreads.
  const QString japanese = out("japanese.iso");
  ASSERT_EQ(testing_support::MakeDiscImage(Disc(), japanese, "運動会2024"), "");
  // The label is expected back empty rather than altered.
  EXPECT_EQ(platform::dvd::Disc(Bytes(japanese)).VolumeLabel(), "");
}

TEST_F(ThreeTitles, ATitleSplitOverTwoVobFilesReadsAsOne) {
  TempFolder copy;
  // The shared disc is copied so its VOB can be cut without touching other tests; title 2 is read
  // before the cut as the reference.
  const QString disc = copy.MakeFolder("disc/VIDEO_TS");
  for (const QString& name : QDir(Disc() + "/VIDEO_TS").entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(Disc() + "/VIDEO_TS/" + name, disc + "/" + name));
  const QByteArray whole = ReadWhole(platform::dvd::Disc(Bytes(copy("disc"))), 2);

  // Cut VTS_01_1.VOB in two at a sector inside the second title, as a
  // disc's 1 GiB files are cut.
  QFile vob(disc + "/VTS_01_1.VOB");
  ASSERT_TRUE(vob.open(QIODevice::ReadOnly));
  const QByteArray bytes = vob.readAll();
  vob.close();
  const platform::dvd::Title second = platform::dvd::Disc(Bytes(copy("disc"))).GetTitle(2);
  // Cell bounds are sector numbers, and the cut lies 1024 × (first + last) bytes into the file,
  // the middle of the second title's first cell: first 100 and last 200 give 307200 bytes, sector
  // 150.
  const qint64 cut = 2048 * qint64(second.cells.front().first + second.cells.front().last) / 2;
  WriteFile(disc + "/VTS_01_1.VOB", bytes.left(cut));
  WriteFile(disc + "/VTS_01_2.VOB", bytes.mid(cut));

  const platform::dvd::Disc split(Bytes(copy("disc")));
  EXPECT_EQ(ReadWhole(split, 2), whole);
  const std::vector<platform::dvd::FileBytes> pieces = split.TitleBytes(split.GetTitle(2));
  // The title now spans both files, so TitleBytes gives one piece in each, and together they still
  // read as the reference.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(ReadPieces(pieces), whole);
  const std::vector<platform::dvd::VobFile> files = split.VobFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].name, "VTS_01_2");
  // The listed size of the second VOB file is the bytes after the cut.
  EXPECT_EQ(files[1].bytes, bytes.size() - cut);
  QByteArray secondFile;
  split.ReadVobFile("VTS_01_2", [&](const std::uint8_t* data, std::size_t size) {
    secondFile.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return true;
  });
  EXPECT_EQ(secondFile, bytes.mid(cut));
  // The lowercase name still finds the file, so VobFileBytes is expected to match names without
  // regard to case.
  EXPECT_EQ(ReadPieces(split.VobFileBytes("vts_01_2")), bytes.mid(cut));

  // Without its second file the title cannot be read, and says why.
  QFile::remove(disc + "/VTS_01_2.VOB");
  const platform::dvd::Disc missing(Bytes(copy("disc")));
  try {
    // With VTS_01_2.VOB gone, title 2 must fail with MissingVob, while title 1, lying wholly in
    // the first file, stays readable.
    missing.CheckReadable(missing.GetTitle(2));
    ADD_FAILURE() << "a missing VOB file went unnoticed";
  } catch (const DiscError& error) {
    EXPECT_EQ(error.Problem(), DiscProblem::MissingVob);
  }
  EXPECT_NO_THROW(missing.CheckReadable(missing.GetTitle(1)));
}

TEST_F(ThreeTitles, ScrambledSectorsAreRefusedAsEncrypted) {
  TempFolder copy;
  const QString disc = copy.MakeFolder("disc/VIDEO_TS");
  for (const QString& name : QDir(Disc() + "/VIDEO_TS").entryList(QDir::Files))
    ASSERT_TRUE(QFile::copy(Disc() + "/VIDEO_TS/" + name, disc + "/" + name));
  // The third title's first sector; scrambling from 100 sectors later leaves the title's start
  // clear.
  const int start = int(platform::dvd::Disc(Bytes(copy("disc"))).GetTitle(3).cells[0].first);
  // From the middle of the third title on, as a disc scrambled there.
  ASSERT_GT(testing_support::ScrambleSectors(disc + "/VTS_01_1.VOB", start + 100), 0);
  const platform::dvd::Disc scrambled(Bytes(copy("disc")));
  EXPECT_NO_THROW(scrambled.CheckReadable(scrambled.GetTitle(3)));  // its start is clear
  try {
    // A full read reaches the scrambled sectors and must throw Encrypted with a message containing
    // "encrypted".
    ReadWhole(scrambled, 3);
    ADD_FAILURE() << "scrambled sectors were passed on";
  } catch (const DiscError& error) {
    EXPECT_EQ(error.Problem(), DiscProblem::Encrypted);
    EXPECT_NE(std::string(error.what()).find("encrypted"), std::string::npos) << error.what();
  }

  // Scrambling from sector 0 covers every title, so each title must now fail CheckReadable with
  // Encrypted.
  ASSERT_GT(testing_support::ScrambleSectors(disc + "/VTS_01_1.VOB", 0), 0);
  const platform::dvd::Disc encrypted(Bytes(copy("disc")));
  for (const platform::dvd::Title& title : encrypted.Titles()) {
    try {
      encrypted.CheckReadable(title);
      ADD_FAILURE() << "title " << title.number;
    } catch (const DiscError& error) {
      EXPECT_EQ(error.Problem(), DiscProblem::Encrypted);
    }
  }
}

TEST(DvdDisc, SoundTracksAreNamedByTheirStreamIdsAndLanguages) {
  struct Case {
    std::vector<testing_support::DvdSound> sounds;
    QStringList languages;
    std::vector<std::pair<int, std::string>> expected;  // stream id, codec
    std::vector<std::string> expectedLanguages;
  };
  // Two AC-3 tracks take ids 0x80 and 0x81 in order with their languages; an empty language stays
  // empty.
  const Case cases[] = {
      {{{"ac3", 440}, {"ac3", 880}}, {"en", "ja"}, {{0x80, "ac3"}, {0x81, "ac3"}}, {"en", "ja"}},
      {{{"mp2", 440}}, {"fr"}, {{0x1c0, "mpeg"}}, {"fr"}},
      {{{"pcm_dvd", 440}}, {""}, {{0xa0, "lpcm"}}, {""}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    QString log;
    ASSERT_TRUE(
        testing_support::MakeDvdClip(folder("clip.mpg"), {.pal = false, .sounds = c.sounds}, &log))
        << log.toStdString();
    ASSERT_EQ(testing_support::AuthorDvd(folder("disc"), {.pal = false,
                                                          .audioLanguages = c.languages,
                                                          .titles = {{{folder("clip.mpg")}}}}),
              "");
    const platform::dvd::Disc disc(Bytes(folder("disc")));
    ASSERT_EQ(disc.Titles().size(), 1u);
    const platform::dvd::Title& title = disc.Titles()[0];
    // An NTSC disc gives 30000/1001 frames per second and 480 lines, and without the wide option a
    // 4:3 picture.
    EXPECT_EQ(title.frameRateNumerator, 30000);
    EXPECT_EQ(title.frameRateDenominator, 1001);
    EXPECT_EQ(title.height, 480);
    EXPECT_EQ(title.aspectWidth, 4);
    ASSERT_EQ(title.audio.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(title.audio[i].streamId, c.expected[i].first);
      EXPECT_EQ(title.audio[i].codec, c.expected[i].second);
      EXPECT_EQ(title.audio[i].language, c.expectedLanguages[i]);
    }
  }
}

TEST(DvdDisc, WhatIsNoDvdSaysWhy) {
  TempFolder folder;
  folder.MakeFolder("empty");
  // Half a megabyte of zeros stands for an image with no readable file system, while files.iso is
  // a real image holding no VIDEO_TS; both must be NotDvd.
  folder.Touch("zeros.iso", QByteArray(512 * 1024, '\0'));
  folder.Touch("files/readme.txt", "no video here");
  ASSERT_EQ(testing_support::MakeDiscImage(folder("files"), folder("files.iso"), "FILES", false),
            "");
  // An IFO and BUP filled with 0x55 bytes cannot be parsed, so opening either the folder or the
  // IFO file itself must report DamagedInfo.
  folder.Touch("damaged/VIDEO_TS/VIDEO_TS.IFO", QByteArray(6144, '\x55'));
  folder.Touch("damaged/VIDEO_TS/VIDEO_TS.BUP", QByteArray(6144, '\x55'));
  folder.Touch("damaged/VIDEO_TS/VTS_01_1.VOB", QByteArray(2048, '\0'));

  EXPECT_EQ(ProblemOpening(folder("missing")), DiscProblem::NotFound);
  EXPECT_EQ(ProblemOpening(folder("empty")), DiscProblem::NoVideoTs);
  EXPECT_EQ(ProblemOpening(folder("zeros.iso")), DiscProblem::NotDvd);
  EXPECT_EQ(ProblemOpening(folder("files.iso")), DiscProblem::NotDvd);
  EXPECT_EQ(ProblemOpening(folder("damaged")), DiscProblem::DamagedInfo);
  EXPECT_EQ(ProblemOpening(folder("damaged/VIDEO_TS/VIDEO_TS.IFO")), DiscProblem::DamagedInfo);
}

TEST(DvdDisc, ScrambledPacksAreToldFromClearOnes) {
  // A pack header (MPEG-2, no stuffing) and one packet of `id` whose flags
  // byte is `flags`.
  const auto pack = [](int id, std::uint8_t flags, std::uint8_t stuffing = 0xf8) {
    std::array<std::uint8_t, 2048> bytes{};
    const std::uint8_t header[] = {0, 0, 1, 0xba, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xc3, stuffing};
    std::memcpy(bytes.data(), header, sizeof header);
    // The low three bits of the header's last byte give the stuffing length, so the packet starts
    // after it: 0xf8 gives 14, 0xfa gives 16.
    const std::size_t at = 14 + (stuffing & 7);
    const std::uint8_t packet[] = {0, 0, 1, std::uint8_t(id), 0x07, 0xec, flags, 0x80};
    std::memcpy(bytes.data() + at, packet, sizeof packet);
    return bytes;
  };
  // The packs differ only in stream id, flags byte and stuffing; only the flags byte 0x81 must
  // count as clear here, and a pack with id 0xbf must not count as scrambled even with 0x91.
  EXPECT_FALSE(platform::dvd::IsScrambledPack(pack(0xe0, 0x81).data()));
  EXPECT_TRUE(platform::dvd::IsScrambledPack(pack(0xe0, 0x91).data()));
  EXPECT_TRUE(platform::dvd::IsScrambledPack(pack(0xbd, 0xb1).data()));
  EXPECT_TRUE(platform::dvd::IsScrambledPack(pack(0xc0, 0xa1).data()));
  EXPECT_TRUE(platform::dvd::IsScrambledPack(pack(0xe0, 0x91, 0xfa).data()));  // after stuffing
  EXPECT_FALSE(platform::dvd::IsScrambledPack(pack(0xbf, 0x91).data()));       // navigation: never
  std::array<std::uint8_t, 2048> zeros{};
  // An all-zero sector has no pack header and must not count as scrambled.
  EXPECT_FALSE(platform::dvd::IsScrambledPack(zeros.data()));
}

TEST(DvdDisc, PlaybackTimesCountFramesAtTheirRate) {
  // As the expected values show, hours, minutes and seconds are read as BCD bytes and the top two
  // bits of the frame byte choose the rate: 0x01, 0x02, 0x03 give 3723 s, 0x40 with 0x12 adds 12
  // frames at 25 per second, 0xc0 with 0x29 adds 29 frames at 30000/1001.
  EXPECT_DOUBLE_EQ(platform::dvd::PlaybackSeconds(0x01, 0x02, 0x03, 0x40 | 0x12), 3723 + 12 / 25.0);
  EXPECT_DOUBLE_EQ(platform::dvd::PlaybackSeconds(0, 0, 0x59, 0xc0 | 0x29),
                   59 + 29 * 1001 / 30000.0);
  // The byte 0x10 reads as ten minutes, 600 s, and a frame byte of 0 adds nothing.
  EXPECT_DOUBLE_EQ(platform::dvd::PlaybackSeconds(0, 0x10, 0, 0), 600);
}

}  // namespace
