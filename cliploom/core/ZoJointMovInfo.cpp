/*
 * Holds the cut candidates in list order, each owned through a unique_ptr, with index-checked
 * access, swapping and removal, plus the job settings used to build their command lines.
 */
#include "cliploom/core/ZoJointMovInfo.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace cliploom {

TZoJointMovInfo::TZoJointMovInfo(const QString& fileName, int startPos, int endPos,
                                 const QImage& thumbnail)
    : FileName(fileName), StartPos(startPos), EndPos(endPos), Thumbnail(thumbnail.copy()) {}

int TZoJointMovInfoManager::AddJointMovInfo(std::unique_ptr<TZoJointMovInfo> info) {
  infos_.push_back(std::move(info));
  // Returns the new candidate's index, which is always the last.
  return Count() - 1;
}

const TZoJointMovInfo& TZoJointMovInfoManager::GetJointMovInfo(int index) const {
  CheckIndex(index);
  return *infos_[index];
}

void TZoJointMovInfoManager::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(infos_[index1], infos_[index2]);
}

void TZoJointMovInfoManager::Delete(int index) {
  CheckIndex(index);
  infos_.erase(infos_.begin() + index);
}

void TZoJointMovInfoManager::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) {
    // Every index-taking method calls this first, so a bad index throws before the list is read or
    // changed.
    throw std::out_of_range("cut candidate index " + std::to_string(index) + " out of range");
  }
}

QString TZoJointMovInfoManager::BuildCutCommand(int index) const {
  return cliploom::BuildCutCommand(Settings, GetJointMovInfo(index), index);
}

QString TZoJointMovInfoManager::BuildJointCommand() const {
  return cliploom::BuildJointCommand(Settings);
}

}  // namespace cliploom
