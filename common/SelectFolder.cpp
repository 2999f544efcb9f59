/*
 * Asks for a folder starting from `folder`. A cancel or an empty answer returns false and leaves
 * `folder` untouched; otherwise `folder` receives the cleaned choice.
 */
#include "common/SelectFolder.h"

#include <QDir>

#include "platform/prompts/Prompts.h"

namespace common {

bool SelectFolder(platform::Prompts& prompts, const QString& caption, const QString& root,
                  QString& folder) {
  const std::optional<QString> chosen = prompts.ChooseFolder(caption, root, folder);
  if (!chosen || chosen->isEmpty()) return false;
  folder = QDir::cleanPath(*chosen);
  return true;
}

}  // namespace common
