#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace converter {

// A one-frame picture line after RewriteArguments, in the one shape the
// front writes for the editor's thumbnails:
//   -y -copyts [-ss SEEK] -i SOURCE -map 0:v:0? [-map 0:a:0?] -ss START
//   -vframes 1 -an [-vcodec mjpeg] -f mjpeg [-q:v Q]
//   -vf yadif=deint=interlaced,scale=round(iw*sar):ih,setsar=1 OUTPUT
// with the output options in any order. Times are microseconds on the
// source's raw clock, as ffmpeg reads them with -copyts.
struct FramePictureLine {
  std::string source;
  std::optional<std::int64_t> seekMicroseconds;
  std::int64_t startMicroseconds = 0;
  // The fixed JPEG quantiser the line asks for ("-q:v"); none: ffmpeg's
  // default rate control.
  std::optional<double> quality;
  std::string output;
};

// The line's parts, or nullopt when the line has any other shape: such a
// line goes to ffmpeg as it is.
std::optional<FramePictureLine> ReadFramePictureLine(const std::vector<std::string>& arguments);

}  // namespace converter
