/*
 * Builds a source's output path in the save folder, with its extension changed to ".mpg".
 */
#include "discloom/core/OutputPath.h"

#include "common/PathNames.h"

namespace discloom {

QString OutputPathFor(const QString& saveDir, const QString& source) {
  return saveDir + common::ReplaceExtension(common::FileNamePart(source), QStringLiteral(".mpg"));
}

}  // namespace discloom
