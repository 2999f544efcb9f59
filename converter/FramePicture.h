#pragma once

#include <optional>
#include <string>
#include <vector>

namespace converter {

// Writes the picture of a one-frame line (see FramePictureLine.h) in this
// process, the frame and the JPEG being those ffmpeg gives for the line:
// the same seek, the same first frame at or after the start, the same
// display shape and encoder settings. Decoding skips the frames no other
// frame refers to while they lie well before the start. The picture goes to
// a temporary file beside the output that takes the output's name once it is
// complete.
//
// Returns the exit code (0, or 1 when the picture cannot be written, with a
// message on standard error and no file under the output's name), or
// nullopt when the line or the source needs ffmpeg: another line shape, a
// source or frame this path does not decode exactly as ffmpeg would (an
// interlaced frame, an unusual pixel format), or no frame at the start.
// Nothing has been written then.
std::optional<int> WriteFramePicture(const std::vector<std::string>& arguments);

}  // namespace converter
