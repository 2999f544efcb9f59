#pragma once

// The output formats and save modes of a save job, with the extension and the
// converter options of each format.

#include <QString>
#include <cstdint>

namespace cliploom {

enum class TMovType : std::uint8_t { mtMPG = 0, mtFLV = 1, mtMP4 = 2 };

// One joined output, or one output per candidate.
enum class TSaveMode : std::uint8_t { smJoint = 0, smIndividually = 1 };

// ".mpg", ".flv" or ".mp4".
QString MovTypeExtension(TMovType type);

// The converter options that choose the format's codecs, container and
// rates; they begin and end with one blank.
QString MovTypeCodecString(TMovType type);

}  // namespace cliploom
