#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace converter {

// Rewrites a converter command line written for the older converter that the
// programs' command lines assume into today's ffmpeg arguments, keeping its
// old meaning (arguments without the program name; bytes pass unchanged):
// - bit-rate values written "NNNkb" become "NNNk";
// - "-b" (the old video bit rate) becomes "-b:v";
// - the audio codec "libfaac" becomes "aac";
// - "-ss S" and "-t D" of the last input or of the first output mean, as
//   they did, "write D seconds starting at S", wherever they stand, and the
//   first frame written is the source's first frame shown at or after S.
//   Decoding must begin at a keyframe at or before S: `lastKeyframe` tells
//   where the last one lies (see KeyframeProbe.h). The seek goes before the
//   input to X, kSeekMargin before that keyframe and rounded down to whole
//   milliseconds, so that even a seek that lands by byte estimate (MPEG
//   program streams have no index) lands before the keyframe; the rest of the
//   way, S-X, and the length go after the input. "-t D -i SRC -ss S" becomes
//   "-ss X -i SRC -ss S-X -t D". Where X would not be after the beginning,
//   or the keyframe is unknown, everything stays after the input and
//   decoding begins at the beginning;
// - "-vframes" among an input's options moves after the last input, where
//   today's ffmpeg accepts it.
// Everything else, including options it does not know, passes unchanged and
// in order.
// Seconds before the keyframe at which the seek before the input aims.
inline constexpr double kSeekMargin = 1.0;

// (source path, start in seconds) -> the time of the last video keyframe at
// or before the start, or nullopt when none is known.
using KeyframeLookup = std::function<std::optional<double>(const std::string&, double)>;

std::vector<std::string> RewriteArguments(const std::vector<std::string>& arguments,
                                          const KeyframeLookup& lastKeyframe);

}  // namespace converter
