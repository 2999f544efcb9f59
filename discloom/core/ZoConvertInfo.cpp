/*
 * Keeps the conversion queue as owned items, each with a state, along with the texts those states
 * show and the plain-file converter command line. Lookups scan in queue order and return the first
 * match or null. Index access throws out_of_range outside 0 to Count() - 1.
 */
#include "discloom/core/ZoConvertInfo.h"

#include "common/PathNames.h"

#include <stdexcept>
#include <string>

#include "platform/process/CommandLineText.h"

namespace discloom {
namespace {

// Failed items do not count as finished, so RemoveFinished keeps them and they can be retried.
bool IsFinished(TConvertState state) {
  return state == TConvertState::csConverted || state == TConvertState::csTransferred;
}

void CheckIndex(int index, int count) {
  if (index < 0 || index >= count) {
    throw std::out_of_range("conversion queue index " + std::to_string(index) + " out of range");
  }
}

}  // namespace

QString StateText(TConvertState state) {
  switch (state) {
    case TConvertState::csWaiting:
      return QStringLiteral("変換待ち");
    case TConvertState::csConverting:
      return QStringLiteral("変換中");
    case TConvertState::csConverted:
      return QStringLiteral("変換完了");
    case TConvertState::csTransferred:
      return QStringLiteral("転送完了");
    case TConvertState::csFailed:
      return QStringLiteral("変換失敗");
  }
  // Reached only for a value outside the named states, and gives an empty text.
  return QString();
}

QString ZoConvertInfoObject::GetStateText() const {
  // A failed item adds its FailureReason and a converted one its DamageNote, in full-width
  // brackets, as in "変換失敗（reason）". Any other state, or an empty note, shows the bare state.
  const QString& note = State == TConvertState::csFailed      ? FailureReason
                        : State == TConvertState::csConverted ? DamageNote
                                                              : QString();
  if (note.isEmpty()) return StateText(State);
  return StateText(State) + QStringLiteral("（") + note + QStringLiteral("）");
}

void ZoConvertInfoObjectList::AddConvertInfo(std::unique_ptr<ZoConvertInfoObject> item) {
  // A null item is refused, so every stored pointer can be dereferenced.
  if (!item) throw std::invalid_argument("no item to queue");
  items_.push_back(std::move(item));
}

ZoConvertInfoObject& ZoConvertInfoObjectList::GetConvertInfo(int index) const {
  CheckIndex(index, Count());
  return *items_[static_cast<size_t>(index)];
}

void ZoConvertInfoObjectList::Delete(int index) {
  CheckIndex(index, Count());
  items_.erase(items_.begin() + index);
}

ZoConvertInfoObject* ZoConvertInfoObjectList::FindFirst(TConvertState state) const {
  for (const auto& item : items_) {
    if (item->State == state) return item.get();
  }
  return nullptr;
}

ZoConvertInfoObject* ZoConvertInfoObjectList::FindWaiting() const {
  return FindFirst(TConvertState::csWaiting);
}

ZoConvertInfoObject* ZoConvertInfoObjectList::FindConverting() const {
  return FindFirst(TConvertState::csConverting);
}

bool ZoConvertInfoObjectList::HasFinished() const {
  for (const auto& item : items_) {
    if (IsFinished(item->State)) return true;
  }
  return false;
}

void ZoConvertInfoObjectList::RemoveFinished() {
  // Runs from the end, so erasing index i leaves the indices still to be visited unchanged.
  for (int i = Count() - 1; i >= 0; --i) {
    ZoConvertInfoObject& item = *items_[static_cast<size_t>(i)];
    if (IsFinished(item.State)) {
      Delete(i);
    } else if (item.State == TConvertState::csFailed) {
      item.State = TConvertState::csWaiting;
      // The old reason is cleared so that the item, now waiting again, shows no failure note.
      item.FailureReason.clear();
    }
  }
}

QString ZoConvertInfoObjectList::BuildCommandLine(const QString& source, const QString& output) {
  // Both paths are quoted, and the text starts with a space so that it can follow the converter
  // path directly.
  return QStringLiteral(" -y -i ") + platform::QuotePath(source) +
         QStringLiteral(" -vcodec mpeg1video -async 1000 ") +
         QStringLiteral(" -r 30 -acodec mp2 -b 4096kb -ac 2 -ar 48000 -ab 256k -f mpeg ") +
         platform::QuotePath(output);
}

}  // namespace discloom
