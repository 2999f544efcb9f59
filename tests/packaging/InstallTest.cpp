// The install step into a temporary DESTDIR: where everything lands, that the
// desktop entries and the AppStream metadata pass their validators (where
// installed), that the installed DiscLoom starts through its launcher from
// another folder, and that the installed front converts a VOB with
// DiscLoom's own command line, resolved as the installed program resolves it.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "discloom/core/ZoConvertInfo.h"
#include "platform/process/DosCommand.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::TempFolder;

// Each test installs the build afresh with cmake --install into its own temporary folder; DESTDIR
// together with the "/usr" prefix makes every file land under dest/usr instead of the real /usr.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DESTDIR", dest.Path());
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(LOOM_CMAKE),
                  {"--install", QStringLiteral(LOOM_BUILD_DIR), "--prefix", "/usr"});
    // A stalled install fails the test after two minutes instead of hanging it, and a non-zero
    // exit prints the merged output of the install.
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
  }

  // Maps an installed path to its place under DESTDIR, e.g. "bin/discloom" to
  // dest/usr/bin/discloom, matching the prefix given to the install.
  QString Installed(const QString& path) const { return dest("usr/" + path); }

  TempFolder dest;
};

TEST_F(Install, LaysOutProgramsLaunchersAndDesktopFiles) {
  for (const char* program : {"lib/loom/ClipLoom", "lib/loom/DiscLoom", "lib/loom/lib/ffmpeg"}) {
    EXPECT_TRUE(QFileInfo(Installed(program)).isExecutable()) << program;
  }
  // The launchers in bin must be symbolic links whose targets are the programs under lib/loom.
  EXPECT_EQ(QFileInfo(Installed("bin/cliploom")).symLinkTarget(), Installed("lib/loom/ClipLoom"));
  EXPECT_EQ(QFileInfo(Installed("bin/discloom")).symLinkTarget(), Installed("lib/loom/DiscLoom"));

  QStringList desktopEntries;
  QStringList metadata;
  for (const char* program : {"ClipLoom", "DiscLoom"}) {
    const QString id = QStringLiteral("com.vorneth.") + program;
    desktopEntries << Installed("share/applications/" + id + ".desktop");
    metadata << Installed("share/metainfo/" + id + ".metainfo.xml");
    EXPECT_TRUE(QFile::exists(Installed("share/icons/hicolor/scalable/apps/" + id + ".svg")));
  }
  for (const QString& file : desktopEntries + metadata)
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
  for (const char* file : {"share/man/man1/cliploom.1.gz", "share/man/man1/discloom.1.gz",
                           "share/doc/loom-video-tools/copyright",
                           "share/doc/loom-video-tools/changelog.gz"}) {
    // A size above zero rules out empty files; a missing file also reports size 0, so this checks
    // existence as well.
    EXPECT_GT(QFileInfo(Installed(file)).size(), 0) << file;
  }

  // Runs one validator over all the given files at once and expects exit code 0; when
  // findExecutable finds no such program on PATH the check is skipped, so the test still passes
  // where the validator is absent.
  const auto validate = [](const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return;  // the validator is not installed here
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(program, arguments);
    ASSERT_TRUE(validator.waitForFinished(60000));
    EXPECT_EQ(validator.exitCode(), 0) << validator.readAll().toStdString();
  };
  validate("desktop-file-validate", desktopEntries);
  // With --no-net appstreamcli validates offline.
  validate("appstreamcli", QStringList{"validate", "--no-net"} + metadata);
}

TEST_F(Install, TheInstalledDiscLoomStartsAndItsFrontConverts) {
  // The installed launcher is started from an unrelated folder, with HOME and XDG_RUNTIME_DIR
  // pointed there and the offscreen Qt platform, so it needs no display and uses no real user
  // settings.
  TempFolder elsewhere;
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("HOME", elsewhere.Path());
  environment.insert("XDG_RUNTIME_DIR", elsewhere.Path());
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(elsewhere.Path());
  program.start(Installed("bin/discloom"), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  // Still running after three seconds counts as a successful start; an early exit prints what it
  // wrote. The program is then killed and reaped.
  EXPECT_FALSE(program.waitForFinished(3000)) << "it ended: " << program.readAll().toStdString();
  program.kill();
  program.waitForFinished();

  QString log;
  const QString vob = elsewhere("VTS_01_1.VOB");
  // A one-second NTSC DVD clip named like a disc's first VOB file is the input to convert.
  ASSERT_TRUE(testing_support::MakeClip(
      vob, {.seconds = 1, .width = 352, .height = 240, .outputOptions = {"-target", "ntsc-dvd"}},
      &log))
      << log.toStdString();
  // The installed DiscLoom resolves "lib/ffmpeg" against its own folder.
  platform::TDosCommand runner;
  runner.SetProgramFolder(Installed("lib/loom"));
  const QString output = elsewhere("VTS_01_1.mpg");
  // The command names the converter by the relative "lib/ffmpeg" while the program folder is the
  // installed lib/loom, so the installed converter runs; its output's first video stream must be
  // MPEG-1.
  runner.CommandLine =
      "lib/ffmpeg" + discloom::ZoConvertInfoObjectList::BuildCommandLine(vob, output);
  EXPECT_EQ(runner.RunAndWait(), 0);
  EXPECT_EQ(testing_support::Probe(output, "stream=codec_name", "v:0"), "mpeg1video");
}

}  // namespace
