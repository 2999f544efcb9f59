#pragma once

// The thumbnail extractor: asks the converter for the one frame of a source
// video at a time as a JPEG work file in the working folder, and reads it.

#include <QImage>
#include <QString>
#include <stdexcept>

#include "platform/process/ConverterJob.h"

namespace cliploom {

// No frame could be read from the work file, or an extraction is running.
class ThumbnailError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TzoMovieUtility : public platform::ConverterJob {
  Q_OBJECT

 public:
  // `converterPath` starts every command line ("lib/ffmpeg", found in the
  // converter folder); `workDir` gets a trailing "/" when it lacks one.
  TzoMovieUtility(const QString& converterPath, const QString& workDir, QObject* parent = nullptr);

  // The one-frame command line, with the time after the input (first form)
  // or before it (second form, two blanks after "-y").
  QString BuildThumbnailCommand(const QString& source, bool seekBeforeInput, double seconds) const;

  // Fills `bitmap` with the frame of `source` at `seconds`, at the frame's
  // own size, or with a null picture when the converter wrote no frame.
  // Runs the first form, and once the second when the first leaves an empty
  // work file; keeps processing events while the converter runs. Throws
  // ThumbnailError when the work file cannot be read as a JPEG picture, or
  // when an extraction is already running. No work file is left behind, and
  // a work file from an earlier run is never read as this one's frame.
  void GetThumbnail(const QString& source, QImage& bitmap, double seconds);

  QString WorkFile() const { return WorkDir + QStringLiteral("thumb.jpg"); }

  const QString WorkDir;
  const QString ConverterPath;

 private:
  void Run(const QString& commandLine);
};

}  // namespace cliploom
