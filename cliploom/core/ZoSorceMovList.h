#pragma once

#include <QString>
#include <QStringList>

namespace cliploom {

// The source videos the user collected, in the order they were added. Paths
// are kept exactly as received: nothing checks for duplicates or whether the
// file exists. The main window shows one row per path. Indexes run from 0.
class TZoSorceMovList {
 public:
  void Add(const QString& path);
  int Count() const { return static_cast<int>(paths_.size()); }
  // The path at `index`; throws std::out_of_range for a bad index.
  QString Get(int index) const;
  // Removes the path at `index`; throws std::out_of_range for a bad index.
  void Delete(int index);

 private:
  QStringList paths_;
};

}  // namespace cliploom
