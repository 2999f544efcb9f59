/*
 * Keeps source paths in a list and range-checks every indexed access.
 */
#include "cliploom/core/ZoSorceMovList.h"

#include <stdexcept>
#include <string>

namespace cliploom {
namespace {

// Valid indexes run from 0 to count minus 1, so on an empty list every index throws.
void CheckIndex(int index, int count) {
  if (index < 0 || index >= count) {
    throw std::out_of_range("source video list index " + std::to_string(index) + " out of range");
  }
}

}  // namespace

void TZoSorceMovList::Add(const QString& path) { paths_.append(path); }

QString TZoSorceMovList::Get(int index) const {
  CheckIndex(index, Count());
  return paths_[index];
}

void TZoSorceMovList::Delete(int index) {
  CheckIndex(index, Count());
  paths_.removeAt(index);
}

}  // namespace cliploom
