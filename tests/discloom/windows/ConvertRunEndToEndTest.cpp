// DiscLoom's run through the real converter front on video object files
// made at test time.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>

#include "discloom/windows/UnitMain.h"
#include "tests/support/Converters.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::Probe;
using testing_support::TempFolder;

// MPEG-2 video with MPEG audio in an MPEG program stream, as on a DVD.
QString MakeVob(const TempFolder& folder, const QString& name, double seconds,
                const QStringList& audio) {
  // The caller's audio arguments go between the video and output options, so {"-c:a", "mp2"}
  // yields "-c:v mpeg2video -b:v 800k -c:a mp2 -ar 48000 -f vob": an 800k MPEG-2 picture with 48
  // kHz sound in a VOB container.
  testing_support::ClipOptions options;
  options.seconds = seconds;
  options.outputOptions = QStringList{"-c:v", "mpeg2video", "-b:v", "800k"} + audio +
                          QStringList{"-ar", "48000", "-f", "vob"};
  QString log;
  // The path is formed first, and VIDEO_TS is made before MakeClip writes into it. A failed clip
  // is an EXPECT, not an ASSERT, so the path is still returned, the log is printed and the calling
  // test goes on to fail on its own checks.
  const QString path = folder("VIDEO_TS/" + name);
  folder.MakeFolder("VIDEO_TS");
  EXPECT_TRUE(testing_support::MakeClip(path, options, &log)) << log.toStdString();
  return path;
}

TEST(ConvertRunEndToEnd, VobFilesBecomeMpeg1AndACorruptOneFailsAlone) {
  TempFolder disc, out;
  const QString first = MakeVob(disc, "VTS_01_1.VOB", 3.0, {"-c:a", "mp2"});
  // 4096 copies of one byte, which cannot be read as video. It sits between two good files so the
  // test shows that a failed item does not stop the item after it.
  const QString corrupt = disc.Touch("VIDEO_TS/VTS_01_2.VOB", QByteArray(4096, '\x17'));
  const QString second = MakeVob(disc, "VTS_01_3.VOB", 2.0, {"-c:a", "ac3"});

  testing_support::ScriptedPrompts prompts;
  discloom::TFormMain window(prompts);
  window.ConvertRun.SetConverterFolder(testing_support::BuiltProgramFolder());
  // The save folder text ends in "/", so an output name is the folder plus the source's base name
  // with ".mpg", as out("VTS_01_1.mpg") expects.
  window.EditSaveDir->setText(out.Path() + "/");
  for (const QString& source : {first, corrupt, second}) window.AddConvertFile(source);
  // The table rows are built from the queue only here, and the later checks read them by row.
  window.RefreshFileList();
  // Prompts are scripted in order; the one message allowed is the end-of-run summary, which names
  // only the failed file and its reason.
  prompts.ExpectMessage();

  // The checks that follow rely on this call returning only after the whole run has ended.
  window.BtnConvertClick();

  ASSERT_EQ(prompts.Shown().size(), 1u);
  EXPECT_EQ(prompts.Shown()[0].text,
            "変換が終わりました。1 件の動画を変換できませんでした。\n"
            "VTS_01_2.VOB：動画として読み込めないファイルです");
  QStringList states;
  for (int i = 0; i < 3; ++i) states << window.ListViewConvertFile->item(i, 1)->text();
  EXPECT_EQ(states, QStringList({"変換完了", "変換失敗（動画として読み込めないファイルです）",
                                 "変換完了"}));
  // A failed item leaves nothing under its final output name.
  EXPECT_FALSE(QFile::exists(out("VTS_01_2.mpg")));

  // Each output is paired with its source so its length can be held to the source's within 0.3 s.
  // The second source has AC-3 sound, so the mp2 check also shows the sound is re-encoded, not
  // copied.
  const std::pair<QString, QString> converted[] = {{first, out("VTS_01_1.mpg")},
                                                   {second, out("VTS_01_3.mpg")}};
  for (const auto& [source, output] : converted) {
    ASSERT_TRUE(QFile::exists(output)) << output.toStdString();
    EXPECT_EQ(Probe(output, "format=format_name"), "mpeg");
    EXPECT_EQ(Probe(output, "stream=codec_name", "v:0"), "mpeg1video");
    EXPECT_EQ(Probe(output, "stream=codec_name", "a:0"), "mp2");
    EXPECT_EQ(Probe(output, "stream=sample_rate", "a:0"), "48000");
    EXPECT_NEAR(Probe(output, "format=duration").toDouble(),
                Probe(source, "format=duration").toDouble(), 0.3)
        << output.toStdString();
  }
}

// A VOB cut short and one with garbage inside convert, as ffmpeg goes past
// what it cannot decode, but the rows and the end say that their outputs may
// have gaps; nothing but the outputs is left in the save folder.
TEST(ConvertRunEndToEnd, DamagedSourcesAreSaidNotPassedOffAsClean) {
  TempFolder disc, out;
  const QString cut = MakeVob(disc, "cut.VOB", 6.0, {"-c:a", "ac3"});
  const QString garbled = MakeVob(disc, "garbled.VOB", 6.0, {"-c:a", "ac3"});
  QFile cutFile(cut);
  // The file is cut to 60% of its size, so a 1,000,000-byte VOB is left with 600,000 bytes.
  ASSERT_TRUE(cutFile.resize(cutFile.size() * 6 / 10));
  QFile garbledFile(garbled);
  ASSERT_TRUE(garbledFile.open(QIODevice::ReadWrite));
  // Opening with ReadWrite keeps the file's size, so the 64 KiB written from the middle overwrites
  // data without growing the file.
  ASSERT_TRUE(garbledFile.seek(garbledFile.size() / 2));
  QByteArray garbage(64 * 1024, '\0');
  // A fixed formula fills the garbage, so each run damages the file the same way.
  for (qsizetype i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919) >> 3);
  garbledFile.write(garbage);
  garbledFile.close();

  testing_support::ScriptedPrompts prompts;
  discloom::TFormMain window(prompts);
  window.ConvertRun.SetConverterFolder(testing_support::BuiltProgramFolder());
  window.EditSaveDir->setText(out.Path() + "/");
  for (const QString& source : {cut, garbled}) window.AddConvertFile(source);
  window.RefreshFileList();
  prompts.ExpectMessage();

  window.BtnConvertClick();

  const QString note = QStringLiteral("元の動画に壊れた部分があり、出力に欠けがあるかもしれません");
  ASSERT_EQ(prompts.Shown().size(), 1u);
  EXPECT_EQ(prompts.Shown()[0].text,
            "変換が終わりました。\n2 件の動画は" + note + "。\ncut.VOB\ngarbled.VOB");
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(window.ListViewConvertFile->item(i, 1)->text(), "変換完了（" + note + "）");
  // Hidden files are listed too, so a leftover temporary or hidden file would make this list
  // differ from the two outputs.
  EXPECT_EQ(QDir(out.Path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"cut.mpg", "garbled.mpg"}));
}

TEST(ConvertRunEndToEnd, AMissingSaveFolderIsCreatedAndTheSourceLeftAlone) {
  TempFolder disc;
  const QString source = MakeVob(disc, "VTS_01_1.VOB", 1.0, {"-c:a", "mp2"});
  // The source's bytes before the run; an open failure gives an empty array, which the later
  // comparison would catch.
  const QByteArray before = [&] {
    QFile file(source);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();

  testing_support::ScriptedPrompts prompts;
  discloom::TFormMain window(prompts);
  window.ConvertRun.SetConverterFolder(testing_support::BuiltProgramFolder());
  // The folder named here does not exist; the run must create it before writing the output into
  // it.
  window.EditSaveDir->setText(disc("no such folder") + "/");
  window.AddConvertFile(source);
  window.RefreshFileList();
  prompts.ExpectMessage();

  window.BtnConvertClick();

  EXPECT_EQ(window.ListViewConvertFile->item(0, 1)->text(), "変換完了");
  ASSERT_EQ(prompts.Shown().size(), 1u);
  // With no failures and no damaged sources, the end message is the plain one, with no list of
  // files.
  EXPECT_EQ(prompts.Shown()[0].text, "変換が完了しました");
  EXPECT_TRUE(QFile::exists(disc("no such folder/VTS_01_1.mpg")));
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The source must still match, byte for byte, what it held before the run.
  EXPECT_EQ(file.readAll(), before);
}

}  // namespace
