#pragma once

// The cut candidates: ranges of source videos in the order in which they are
// written and joined, each with its own copy of its thumbnail.

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

#include "cliploom/core/JobSettings.h"

namespace cliploom {

// One candidate; it never changes after it is made.
class TZoJointMovInfo {
 public:
  // Keeps its own copy of `thumbnail`.
  TZoJointMovInfo(const QString& fileName, int startPos, int endPos, const QImage& thumbnail);

  const QString FileName;
  // Milliseconds from the start of the source.
  const int StartPos;
  const int EndPos;
  const QImage Thumbnail;
};

// The ordered candidates, which it owns. Indexes run from 0; callers pass
// only valid ones, and a bad index throws std::out_of_range.
class TZoJointMovInfoManager {
 public:
  // Takes the candidate; returns its index, the last one.
  int AddJointMovInfo(std::unique_ptr<TZoJointMovInfo> info);
  // The candidate stays the manager's.
  const TZoJointMovInfo& GetJointMovInfo(int index) const;
  int Count() const { return static_cast<int>(infos_.size()); }
  void Exchange(int index1, int index2);
  // Removes and frees the candidate; the later ones move up by one.
  void Delete(int index);

  // The settings of the next save job, written by the save handlers.
  JobSettings Settings;
  // The command lines of the job's runs for the current settings.
  QString BuildCutCommand(int index) const;
  QString BuildJointCommand() const;

 private:
  void CheckIndex(int index) const;

  std::vector<std::unique_ptr<TZoJointMovInfo>> infos_;
};

}  // namespace cliploom
