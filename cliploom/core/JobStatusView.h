#pragma once

// What a save job shows while it runs: the progress window implements it,
// tests record it.

#include <QString>

namespace cliploom {

class JobStatusView {
 public:
  virtual ~JobStatusView() = default;

  // Shows the view; showing clears Cancelled.
  virtual void ShowStatus() = 0;
  virtual void SetProgressRange(int minimum, int maximum) = 0;
  virtual void SetProgress(int position) = 0;
  virtual void ResetProgress() = 0;
  virtual void SetStatus(const QString& text) = 0;
  virtual void SetFinished(bool finished) = 0;
  virtual void SetOpenDirEnabled(bool enabled) = 0;
  virtual void SetSaveDir(const QString& folder) = 0;
  // Whether the user confirmed a cancel since the view was shown.
  virtual bool IsCancelled() const = 0;
};

}  // namespace cliploom
