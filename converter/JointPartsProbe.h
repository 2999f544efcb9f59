#pragma once

#include <optional>
#include <string>
#include <vector>

#include "converter/JointParts.h"

namespace converter {

// The parts of `joint` where it is named "joint.mpg" and is, byte for byte,
// the files 0.mpg, 1.mpg ... beside it one after the other (their sizes add
// up to its size and each one's first bytes stand where it begins); each
// part read from its packets, without decoding a picture. nullopt when it is
// not such a join or a part has no readable video.
std::optional<std::vector<JointPart>> ProbeJointParts(const std::string& joint);

}  // namespace converter
