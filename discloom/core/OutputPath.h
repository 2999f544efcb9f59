#pragma once

#include <QString>

namespace discloom {

// The output path for a source: the save folder, then the source's file-name
// part with everything from its last "." replaced by ".mpg" (".mpg" appended
// when it has no "."). The result is not yet made unique.
QString OutputPathFor(const QString& saveDir, const QString& source);

}  // namespace discloom
