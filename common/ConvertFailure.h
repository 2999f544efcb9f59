#pragma once

// Why a conversion failed, in words a user understands: from the last lines
// the converter wrote and its exit code, or from the system's error number
// when the program itself could not make or name the output.

#include <QString>
#include <QStringList>

namespace common {

// The converter's whole output lines that are kept to tell why it failed.
inline constexpr int kFailureLinesKept = 20;

// Looks through `lastLines` from the last for an error the converter names
// (no space left, no permission, not a video, a missing file); otherwise
// tells the exit code. `exitCode` is the runner's: 127 when the converter
// could not be started, 128 + the signal number when a signal killed it.
QString FailureReasonFor(const QStringList& lastLines, int exitCode);

// The reason for a system error number (errno) met while making, writing or
// renaming an output file.
QString SaveFailureReason(int error);

}  // namespace common
