#pragma once

// An input of the converter front that names a part of a DVD rather than a
// file: "-dvd_title N -i DISC" reads title N of the disc, "-dvd_vob NAME -i
// DISC" one of its VOB files ("VTS_01_1"), DISC being a device, an image
// file or a folder holding VIDEO_TS. The front reads that part through the
// disc library in a child process and hands it to ffmpeg through a pipe as
// an MPEG program stream; everything else on the line stays as it is.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace converter {

struct DiscInput {
  std::string disc;
  int title = 0;        // a whole title, from 1
  std::string vobFile;  // or one VOB file, when title is 0
  // Where the disc's path stands in the arguments that are left.
  std::size_t inputIndex = 0;
};

// Takes "-dvd_title N" or "-dvd_vob NAME" out of `arguments` and returns
// what it names at the "-i" that follows it; nullopt, with the arguments
// untouched, when the line names no disc. Throws std::invalid_argument for
// an option without a value, a title that is not a positive number, a
// second disc option, or no input after it.
std::optional<DiscInput> TakeDiscInput(std::vector<std::string>& arguments);

// Makes the disc's input read an MPEG program stream from `source`, which
// ffmpeg opens ("pipe:3", a byte range of the disc's files): "-i DISC"
// becomes "-f mpeg -i SOURCE".
void ReadInputFrom(std::vector<std::string>& arguments, const DiscInput& input,
                   const std::string& source);

}  // namespace converter
