#pragma once

#include <optional>
#include <string>

#include "converter/TitleSpan.h"

namespace converter {

// Bytes of the previous file read before a file: more than three seconds at
// the highest rate a DVD stream may have (10.08 Mbit/s), so more than a group
// of pictures before the boundary.
inline constexpr long long kTailBytes = 4LL << 20;
// How far past the boundary the next file is read: beyond the frames shown
// before the boundary that are stored after it, and the sound that the
// stream carries later than the picture.
inline constexpr double kHeadSeconds = 2.0;

// The span of `source` where it is one of the VOB files of a title set
// (VTS_nn_k.VOB, k from 1 to 9) and a neighbour of the same set (k - 1,
// k + 1) lies beside it in its folder with a clock that runs on across the
// boundary; nullopt where it stands alone, where it or its neighbours cannot
// be read, or where a path cannot be said to ffmpeg's byte joining.
//
// The boundary between two files is the first keyframe that the later file
// holds with its own presentation time, read from the later file alone, so
// that both files' conversions find the same one. The earlier file's output
// ends just before it and the later file's output starts just before it. To
// decode the frames on either side, the input is the last kTailBytes of the
// previous file, the file, and the next file's bytes up to kHeadSeconds past
// its boundary.
std::optional<TitleSpan> ProbeTitleSpan(const std::string& source);

}  // namespace converter
