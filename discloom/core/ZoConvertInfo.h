#pragma once

// The DVD converter's conversion queue: one ZoConvertInfoObject per queued
// video object file or disc title (DiscSource.h), held in order by
// ZoConvertInfoObjectList, which owns them. No widget code lives here; the
// main window mirrors the queue in its list view.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "discloom/core/DiscSource.h"

namespace discloom {

// Where a queued file stands. csTransferred is never entered by this program
// but counts as finished wherever finished items are looked for.
enum class TConvertState : std::uint8_t {
  csWaiting = 0,
  csConverting = 1,
  csConverted = 2,
  csTransferred = 3,
  csFailed = 4,
};

// The words the list view shows for a state.
QString StateText(TConvertState state);

// One queued file.
class ZoConvertInfoObject {
 public:
  ZoConvertInfoObject() = default;
  explicit ZoConvertInfoObject(const QString& sourceFileName) : SourceFileName(sourceFileName) {}

  // The state's words; a failed item adds why it failed, where known.
  QString GetStateText() const;

  // Full path of the source, as it was queued.
  QString SourceFileName;
  // Full path of the output; empty until the item's conversion starts.
  QString OutputFileName;
  TConvertState State = TConvertState::csWaiting;
  // Why the last conversion failed; empty unless the state is csFailed.
  QString FailureReason;
  // Why a converted output may have gaps (the converter went past damaged
  // input); empty unless the state is csConverted.
  QString DamageNote;
  // What the item reads when it is a title of a disc, or a VOB file of a
  // disc that is not mounted (SourceFileName then names the disc and the
  // file); empty for a file of its own.
  std::optional<DiscSource> Disc;
};

// The queue, in the order the files were added. Indexes run from 0.
class ZoConvertInfoObjectList {
 public:
  ZoConvertInfoObjectList() = default;
  ZoConvertInfoObjectList(const ZoConvertInfoObjectList&) = delete;
  ZoConvertInfoObjectList& operator=(const ZoConvertInfoObjectList&) = delete;

  // Appends the item; the queue owns it from now on.
  void AddConvertInfo(std::unique_ptr<ZoConvertInfoObject> item);
  int Count() const { return static_cast<int>(items_.size()); }
  // The item at `index`; throws std::out_of_range for a bad index.
  ZoConvertInfoObject& GetConvertInfo(int index) const;
  // Removes and destroys the item at `index`; throws std::out_of_range for a
  // bad index.
  void Delete(int index);

  // The first item (lowest index) in that state, or nullptr.
  ZoConvertInfoObject* FindWaiting() const;
  ZoConvertInfoObject* FindConverting() const;

  // Whether any item is converted or transferred.
  bool HasFinished() const;
  // Removes converted and transferred items and puts failed ones back to
  // waiting, so that the next run retries them.
  void RemoveFinished();

  // The converter arguments that turn `source` into `output`, to be put
  // directly after the converter path. Both paths are quoted so that any
  // path survives the split into arguments.
  static QString BuildCommandLine(const QString& source, const QString& output);

  // Run settings, written when a run starts.
  QString SaveDir;  // ends with "/"
  bool OpenSaveDir = false;

 private:
  ZoConvertInfoObject* FindFirst(TConvertState state) const;

  std::vector<std::unique_ptr<ZoConvertInfoObject>> items_;
};

}  // namespace discloom
