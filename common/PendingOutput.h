#pragma once

// An output file written under a temporary name beside its final name and
// renamed when it is complete, so that no half file ever stands under a
// final name. The program holds a lock on the temporary file while it is
// written; a temporary file that nobody holds is the leftover of a program
// that was killed, and is removed when a job next writes into that folder.

#include <QString>

namespace common {

// The temporary name of `finalPath`: a hidden file beside it that keeps its
// extension ("/out/a.mpg" -> "/out/.a.partial.mpg").
QString TemporaryOutputName(const QString& finalPath);

class PendingOutput {
 public:
  // Creates the temporary file, empty, and locks it. When that fails,
  // IsOpen() is false and Error() holds the system's error number.
  explicit PendingOutput(const QString& finalPath);
  // Removes the temporary file unless it was committed.
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Error() const { return error_; }
  const QString& FinalPath() const { return finalPath_; }
  const QString& TemporaryPath() const { return temporaryPath_; }
  // The temporary file's size now, -1 when it is gone.
  qint64 WrittenSize() const;

  // Renames the temporary file to the final name, replacing a file of that
  // name; returns 0, or the system's error number (the temporary file is
  // then removed by the destructor).
  int Commit();

 private:
  QString finalPath_;
  QString temporaryPath_;
  int fd_ = -1;
  int error_ = 0;
  bool committed_ = false;
};

// Removes the temporary outputs in `folder` that no running program holds;
// returns how many were removed.
int RemoveLeftoverOutputs(const QString& folder);

}  // namespace common
