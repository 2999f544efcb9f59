#pragma once

#include <optional>
#include <string>

#include "converter/DiscInput.h"

namespace converter {

// Opens the disc of `input`, makes sure the part it names can be read, and
// starts a child process that writes that part into a pipe; returns the
// pipe's read end, left open across exec for ffmpeg. Throws
// platform::dvd::DiscError when the disc or the part cannot be read at all,
// std::system_error when no pipe or process can be made.
//
// The child is killed when the process that started it ends (the converter,
// after the exec), so it never outlives a cancel or the program. When it
// cannot read a sector on the way, it writes "lib/ffmpeg: " and the reason on
// standard error and kills the converter: the conversion fails instead of
// ending as if the title were shorter.
int StartDiscReader(const DiscInput& input);

// The part of the disc that `input` names as one input that ffmpeg reads
// straight from the files on disk and can seek in: a byte range of an image
// file, or of the VOB files of a folder (see ByteRangeUrl.h). nullopt for a
// disc in a drive, which only the reader child reads, and where the part
// cannot be named so. Throws as StartDiscReader does when the part cannot
// be read.
std::optional<std::string> DiscPartOnFiles(const DiscInput& input);

}  // namespace converter
