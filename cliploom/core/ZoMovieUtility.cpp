#include "cliploom/core/ZoMovieUtility.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>

#include "cliploom/core/MovTime.h"
#include "common/PathNames.h"
#include "platform/process/CommandLineText.h"

namespace cliploom {
namespace {

// Removes the work file when it goes out of scope, however the extraction
// ends.
class WorkFileRemover {
 public:
  explicit WorkFileRemover(QString path) : path_(std::move(path)) {}
  ~WorkFileRemover() { QFile::remove(path_); }
  WorkFileRemover(const WorkFileRemover&) = delete;
  WorkFileRemover& operator=(const WorkFileRemover&) = delete;

 private:
  QString path_;
};

QImage ReadJpeg(const QString& path) {
  QImageReader reader(path, "jpeg");
  const QImage image = reader.read();
  if (image.isNull())
    throw ThumbnailError("thumbnail work file unreadable: " + reader.errorString().toStdString());
  return image;
}

}  // namespace

TzoMovieUtility::TzoMovieUtility(const QString& converterPath, const QString& workDir,
                                 QObject* parent)
    : ConverterJob(parent),
      WorkDir(common::WithTrailingDelimiter(workDir)),
      ConverterPath(converterPath) {}

QString TzoMovieUtility::BuildThumbnailCommand(const QString& source, bool seekBeforeInput,
                                               double seconds) const {
  // The seconds come from whole milliseconds divided by 1000.
  const QString time = SecondsText(std::llround(seconds * 1000));
  const QString input = platform::QuotePath(source);
  const QString output = platform::QuotePath(WorkFile());
  if (seekBeforeInput) {
    return ConverterPath + " -y  -ss " + time + " -vframes 1 -i " + input +
           " -an -vcodec mjpeg -f mjpeg " + output;
  }
  return ConverterPath + " -y -i " + input + " -ss " + time +
         " -vframes 1 -an -vcodec mjpeg -f mjpeg " + output;
}

void TzoMovieUtility::GetThumbnail(const QString& source, QImage& bitmap, double seconds) {
  // The runner carries one converter at a time, and the work file belongs
  // to the running one.
  if (DosCommand().IsRunning()) throw ThumbnailError("a thumbnail is being extracted");
  const QString workFile = WorkFile();
  QFile::remove(workFile);
  const WorkFileRemover remover(workFile);

  Run(BuildThumbnailCommand(source, false, seconds));
  const QFileInfo written(workFile);
  if (!written.isFile()) {
    bitmap = QImage();
    return;
  }
  // An empty picture: try once more with the time before the input, and
  // take what that gives.
  if (written.size() == 0) Run(BuildThumbnailCommand(source, true, seconds));
  bitmap = ReadJpeg(workFile);
}

void TzoMovieUtility::Run(const QString& commandLine) {
  DosCommand().CommandLine = commandLine;
  DosCommand().RunAndWait();
}

}  // namespace cliploom
