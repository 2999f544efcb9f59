#pragma once

#include <QStringList>

#include "cliploom/core/JobStatusView.h"

namespace cliploom {

// A status view for running a job without a window: it keeps every status
// text, shows nothing else and never cancels.
class StatusTextView final : public JobStatusView {
 public:
  void ShowStatus() override {}
  void SetProgressRange(int, int) override {}
  void SetProgress(int) override {}
  void ResetProgress() override {}
  void SetStatus(const QString& text) override { Statuses << text; }
  void SetFinished(bool) override {}
  void SetOpenDirEnabled(bool) override {}
  void SetSaveDir(const QString&) override {}
  bool IsCancelled() const override { return false; }

  QString LastStatus() const { return Statuses.value(Statuses.size() - 1); }

  QStringList Statuses;
};

}  // namespace cliploom
