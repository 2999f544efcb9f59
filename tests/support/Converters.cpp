/*
 * Helpers for tests that run the converter: paths of the fake converter, the built front and the
 * run-converter program come from build-time definitions. RunBuiltFrontLogging points a
 * TDosCommand at the built programs and logs its whole lines, and InstallFakeConverter makes a
 * folder run the fake in their place. FakeWriteStep and FakeJpegStep write script steps for the
 * fake, and ScopedEnvironment sets a variable and restores its earlier state.
 */
#include "tests/support/Converters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QObject>

#include "platform/process/DosCommand.h"
#include "platform/process/LineSplitter.h"

namespace testing_support {

QString FakeConverterPath() { return QStringLiteral(LOOM_FAKE_CONVERTER); }

QString ConverterFrontPath() { return QStringLiteral(LOOM_CONVERTER_FRONT); }

QString RunConverterPath() { return QStringLiteral(LOOM_RUN_CONVERTER); }

// `log` is captured by reference and must outlive the runner. Beginnings are skipped because each
// repeats text that its whole line gives again.
void RunBuiltFrontLogging(platform::TDosCommand& runner, QString& log) {
  runner.SetProgramFolder(BuiltProgramFolder());
  QObject::connect(&runner, &platform::TDosCommand::OnNewLine, &runner,
                   [&log](const QString& line, int outputType) {
                     if (outputType == platform::kWholeLine) log += line + '\n';
                   });
}

// The front lives in lib/ under the program folder, so going one folder up from it gives that
// folder.
QString BuiltProgramFolder() {
  QDir libFolder = QFileInfo(ConverterFrontPath()).dir();
  libFolder.cdUp();
  return libFolder.absolutePath();
}

void InstallFakeConverter(const QString& folder) {
  QDir(folder).mkpath(QStringLiteral("lib"));
  // Makes a symbolic link, so the fake keeps running from its own built location.
  QFile::link(FakeConverterPath(), QDir(folder).filePath(QStringLiteral("lib/ffmpeg")));
}

QByteArray FakeWriteStep(const QByteArray& bytes) {
  QByteArray step = "write:";
  for (const char byte : bytes) {
    // Each byte becomes \x and two lower-case hex digits; bytes 0x0a and 0xff give
    // "write:\x0a\xff".
    step += "\\x" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
  }
  return step;
}

QByteArray FakeJpegStep(QSize size, QRgb colour) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPEG", 95);
  return FakeWriteStep(jpeg);
}

// Whether the variable was set is recorded separately, since qgetenv alone cannot tell unset from
// set to empty.
ScopedEnvironment::ScopedEnvironment(const char* name, const QByteArray& value)
    : name_(name), hadValue_(qEnvironmentVariableIsSet(name)), oldValue_(qgetenv(name)) {
  qputenv(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
  // A variable that was unset before is removed again rather than left set to an empty value.
  if (hadValue_)
    qputenv(name_, oldValue_);
  else
    qunsetenv(name_);
}

}  // namespace testing_support
