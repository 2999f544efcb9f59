#include "converter/SegmentPlan.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "converter/ArgumentRewrite.h"
#include "converter/SecondsText.h"

namespace converter {
namespace {

// Output options whose meaning is the same for a segment of the picture as
// for the whole, and the options of the sound; anything else keeps the line
// single-process.
constexpr std::array kVideoOptions = {std::string_view("-vcodec"), std::string_view("-c:v"),
                                      std::string_view("-b:v"),    std::string_view("-s"),
                                      std::string_view("-aspect"), std::string_view("-pix_fmt")};
constexpr std::array kAudioOptions = {std::string_view("-af"),  std::string_view("-acodec"),
                                      std::string_view("-c:a"), std::string_view("-ac"),
                                      std::string_view("-ar"),  std::string_view("-ab"),
                                      std::string_view("-b:a")};
// The stream choice the front writes for a line with one input.
constexpr std::array kStreamChoice = {std::string_view("0:v:0?"), std::string_view("0:a:0?")};

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Options every run takes: no questions, no banner, only errors on standard
// error.
std::vector<std::string> QuietRun() { return {"-nostdin", "-hide_banner", "-v", "error", "-y"}; }

}  // namespace

std::optional<SegmentableLine> ReadSegmentableLine(const std::vector<std::string>& arguments) {
  // Global "-y", then "-i SOURCE", then option-value pairs, then the output.
  if (arguments.size() < 4 || arguments.size() % 2 != 0 || arguments[0] != "-y" ||
      arguments[1] != "-i")
    return std::nullopt;
  SegmentableLine line;
  line.source = arguments[2];
  line.output = arguments.back();
  if (line.output.empty() || line.output[0] == '-' || line.output.find(':') != std::string::npos)
    return std::nullopt;
  bool mpegVideo = false;
  bool programStream = false;
  for (std::size_t i = 3; i + 1 < arguments.size(); i += 2) {
    const std::string& name = arguments[i];
    const std::string& value = arguments[i + 1];
    if (name == "-vf") {
      line.videoFilters = value;
    } else if (name == "-r") {
      line.frameRate = value;
    } else if (name == "-f") {
      programStream = value == "mpeg";
    } else if (name == "-map") {
      if (!IsOneOf(value, kStreamChoice)) return std::nullopt;
    } else if (IsOneOf(name, kVideoOptions)) {
      if (name == "-vcodec" || name == "-c:v") mpegVideo = value == "mpeg1video";
      line.videoOptions.insert(line.videoOptions.end(), {name, value});
    } else if (IsOneOf(name, kAudioOptions)) {
      line.audioOptions.insert(line.audioOptions.end(), {name, value});
    } else {
      return std::nullopt;
    }
  }
  if (!mpegVideo || !programStream || line.frameRate.empty()) return std::nullopt;
  return line;
}

std::vector<std::string> VideoSegmentArguments(const SegmentableLine& line, const Segment& segment,
                                               const SourceClock& clock,
                                               const std::string& output) {
  std::vector<std::string> arguments = QuietRun();
  arguments.insert(arguments.end(), {"-nostats", "-progress", "pipe:1", "-copyts"});
  if (segment.seek > 0) arguments.insert(arguments.end(), {"-ss", FormatSeconds(segment.seek)});
  arguments.insert(arguments.end(), {"-i", line.source, "-map", "0:v:0"});
  // The cut follows the filters the line has (the deinterlacer sees the
  // frames on both sides of it) and comes before the frame rate conversion,
  // which then meets each frame as the single run does.
  const auto raw = [&](double seconds) {
    return FormatSeconds(clock.fileStart + seconds - kBeforeFirstFrame);
  };
  std::string filters = line.videoFilters;
  const auto add = [&filters](const std::string& filter) {
    filters += (filters.empty() ? "" : ",") + filter;
  };
  if (segment.start && segment.end)
    add("trim=start=" + raw(*segment.start) + ":end=" + raw(*segment.end));
  else if (segment.start)
    add("trim=start=" + raw(*segment.start));
  else if (segment.end)
    add("trim=end=" + raw(*segment.end));
  add("setpts=PTS-" + FormatSeconds(clock.runStart) + "/TB");
  arguments.insert(arguments.end(), {"-vf", filters});
  arguments.insert(arguments.end(), line.videoOptions.begin(), line.videoOptions.end());
  arguments.insert(arguments.end(), {"-r", line.frameRate, "-an", "-f", "mpeg1video", output});
  return arguments;
}

std::vector<std::string> SoundArguments(const SegmentableLine& line, double offset,
                                        const std::string& output) {
  std::vector<std::string> arguments = QuietRun();
  arguments.insert(arguments.end(), {"-nostats", "-i", line.source, "-map", "0:a:0", "-vn"});
  arguments.insert(arguments.end(), line.audioOptions.begin(), line.audioOptions.end());
  arguments.insert(arguments.end(),
                   {"-output_ts_offset", FormatSeconds(offset), "-f", "nut", output});
  return arguments;
}

std::vector<std::string> MultiplexArguments(const SegmentableLine& line,
                                            const std::vector<std::string>& videoParts,
                                            double videoOffset,
                                            const std::optional<std::string>& sound,
                                            double soundOffset) {
  std::string joined = "concat:";
  for (const std::string& part : videoParts)
    joined += (&part == &videoParts.front() ? "" : "|") + part;
  std::vector<std::string> arguments = QuietRun();
  arguments.insert(arguments.end(),
                   {"-nostats", "-fflags", "+genpts", "-itsoffset", FormatSeconds(videoOffset),
                    "-r", line.frameRate, "-f", "mpegvideo", "-i", joined});
  if (sound)
    arguments.insert(arguments.end(), {"-itsoffset", FormatSeconds(soundOffset), "-i", *sound});
  arguments.insert(arguments.end(), {"-map", "0:v:0"});
  if (sound) arguments.insert(arguments.end(), {"-map", "1:a:0"});
  arguments.insert(arguments.end(),
                   {"-c", "copy", "-bsf:v", "setts=pts=DTS+DURATION", "-f", "mpeg", line.output});
  return arguments;
}

std::vector<double> SplitPoints(double seconds, int count) {
  std::vector<double> points;
  for (int k = 1; k < count; ++k) points.push_back(seconds * k / count);
  return points;
}

}  // namespace converter
