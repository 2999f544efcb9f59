#pragma once

// Why a conversion failed, in words a user understands, from the last lines
// the converter wrote and its exit code.

#include <QString>
#include <QStringList>

namespace discloom {

// The converter's whole output lines that are kept to tell why it failed.
inline constexpr int kFailureLinesKept = 20;

// Looks through `lastLines` from the last for an error the converter names
// (no space left, no permission, not a video, a missing file); otherwise
// tells the exit code. `exitCode` is the runner's: 127 when the converter
// could not be started, 128 + the signal number when a signal killed it.
QString FailureReasonFor(const QStringList& lastLines, int exitCode);

}  // namespace discloom
