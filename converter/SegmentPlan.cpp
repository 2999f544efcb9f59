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
                                      std::string_view("-aspect"), std::string_view("-pix_fmt"),
                                      std::string_view("-q:v")};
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

// The input of a line: "-i SOURCE", after "-copyts" and a seek ("-ss SEEK")
// where the line cuts.
struct InputPart {
  std::string source;
  bool keepsTimestamps = false;
  double seek = 0;
};

// Reads the input from `next` on and moves `next` past it.
std::optional<InputPart> ReadInput(const std::vector<std::string>& arguments, std::size_t& next) {
  InputPart input;
  if (next < arguments.size() && arguments[next] == "-copyts") {
    input.keepsTimestamps = true;
    ++next;
  }
  if (input.keepsTimestamps && next + 1 < arguments.size() && arguments[next] == "-ss") {
    const std::optional<double> seek = ParseSeconds(arguments[next + 1]);
    if (!seek) return std::nullopt;
    input.seek = *seek;
    next += 2;
  }
  if (next + 1 >= arguments.size() || arguments[next] != "-i") return std::nullopt;
  input.source = arguments[next + 1];
  next += 2;
  return input;
}

// The whole input on ffmpeg's own clock, or a cut as the front writes it:
// time stamps kept, a start and a length. False for anything else.
bool TakeCut(const InputPart& input, const std::optional<double>& start,
             const std::optional<double>& length, SegmentableLine& line) {
  if (!input.keepsTimestamps) return !start && !length;
  if (!start || !length) return false;
  line.cut = SegmentableLine::Cut{input.seek, *start, *length};
  return true;
}

}  // namespace

std::optional<SegmentableLine> ReadSegmentableLine(const std::vector<std::string>& arguments) {
  // Global "-y", then the input, then option-value pairs, then the output.
  if (arguments.empty() || arguments[0] != "-y") return std::nullopt;
  std::size_t next = 1;
  const std::optional<InputPart> input = ReadInput(arguments, next);
  if (!input || next >= arguments.size() || (arguments.size() - next) % 2 != 1) return std::nullopt;
  SegmentableLine line;
  line.source = input->source;
  line.output = arguments.back();
  if (line.output.empty() || line.output[0] == '-' || line.output.find(':') != std::string::npos)
    return std::nullopt;
  bool mpegVideo = false;
  bool programStream = false;
  std::optional<double> start;
  std::optional<double> length;
  for (std::size_t i = next; i + 1 < arguments.size(); i += 2) {
    const std::string& name = arguments[i];
    const std::string& value = arguments[i + 1];
    if (name == "-ss" || name == "-t") {
      const std::optional<double> seconds = ParseSeconds(value);
      if (!seconds) return std::nullopt;
      (name == "-ss" ? start : length) = seconds;
    } else if (name == "-vf") {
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
  if (!mpegVideo || !programStream || line.frameRate.empty() ||
      !TakeCut(*input, start, length, line))
    return std::nullopt;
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
  arguments.push_back("-nostats");
  if (line.cut) {
    arguments.push_back("-copyts");
    if (line.cut->seek > 0)
      arguments.insert(arguments.end(), {"-ss", FormatSeconds(line.cut->seek)});
  }
  arguments.insert(arguments.end(), {"-i", line.source, "-map", "0:a:0", "-vn"});
  if (line.cut)
    arguments.insert(arguments.end(), {"-ss", FormatSeconds(line.cut->start), "-t",
                                       FormatSeconds(line.cut->length)});
  arguments.insert(arguments.end(), line.audioOptions.begin(), line.audioOptions.end());
  arguments.insert(arguments.end(),
                   {"-output_ts_offset", FormatSeconds(offset), "-f", "nut", output});
  return arguments;
}

std::vector<std::string> MultiplexArguments(const SegmentableLine& line,
                                            const std::vector<std::string>& videoParts,
                                            double videoOffset,
                                            const std::optional<std::string>& sound,
                                            double soundOffset,
                                            const std::optional<long long>& frames) {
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
  // Frames beyond the last are dropped as packets, so that the sound goes on
  // to its own end ("-frames:v" would end the whole output there).
  const std::string stamps = "setts=pts=DTS+DURATION";
  const std::string bitstream =
      frames ? "noise=drop=gte(n\\," + std::to_string(*frames) + ")," + stamps : stamps;
  arguments.insert(arguments.end(), {"-c", "copy", "-bsf:v", bitstream, "-f", "mpeg", line.output});
  return arguments;
}

std::vector<double> SplitPoints(double seconds, int count) {
  std::vector<double> points;
  for (int k = 1; k < count; ++k) points.push_back(seconds * k / count);
  return points;
}

}  // namespace converter
