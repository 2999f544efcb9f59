#pragma once

#include <optional>
#include <string>

namespace converter {

// What the front reads for one VOB file of a DVD title that the disc splits
// over several files, so that the files' outputs meet without a gap or an
// overlap. Times are seconds on the stream's raw clock, which runs on across
// the files.
struct TitleSpan {
  // The input ffmpeg reads: the file, with the neighbours' bytes it needs
  // before and after it.
  std::string input;
  // The first frame of this file's output: the first keyframe stored in it
  // with a time of its own; none where the title begins in this file.
  std::optional<double> start;
  // Where the next file's output starts; none where the title ends here.
  std::optional<double> end;
};

}  // namespace converter
