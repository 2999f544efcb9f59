#include "converter/SegmentPlan.h"

#include <algorithm>
#include <array>
#include <cmath>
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
// The kinds of output a line may write over the cores. Each keeps the frames
// and their time stamps as the single run writes them: MP4's parts in MP4,
// whose encoder fills every frame slot as the output's does, FLV's in NUT,
// whose encoder only drops frames as FLV's does; MP4 keeps the sound's
// priming samples and its last packet's true length.
constexpr std::array kOutputKinds = {
    OutputKind{.codec = "mpeg1video",
               .format = "mpeg",
               .partFormat = "mpeg1video",
               .elementaryReader = "mpegvideo",
               .soundFormat = "nut",
               .soundOffset = 10},
    OutputKind{.codec = "mpeg4",
               .format = "mp4",
               .partFormat = "mp4",
               .partStartClockOption = "-movie_timescale",
               .soundFormat = "mp4"},
    OutputKind{.codec = "flv", .format = "flv", .partFormat = "nut", .soundFormat = "mp4"},
};
// The picture a line may choose: the input's first.
constexpr std::array kPictureChoice = {std::string_view("0:v:0?"), std::string_view("0:v:0")};

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Options every run takes: no questions, no banner, only errors on standard
// error.
std::vector<std::string> QuietRun() { return {"-nostdin", "-hide_banner", "-v", "error", "-y"}; }

void AddInput(std::vector<std::string>& arguments, const SegmentableLine& line) {
  if (!line.sourceFormat.empty()) arguments.insert(arguments.end(), {"-f", line.sourceFormat});
  arguments.insert(arguments.end(), {"-i", line.source});
}

// The time of a whole number of the line's frames, as long as it can be
// without passing the segment's first frame on the single run's clock, and
// exact in the microseconds a time is written in.
double WholeFramesBefore(const SegmentableLine& line, const Segment& segment,
                         const SourceClock& clock) {
  const std::optional<FrameRate> rate = ReadFrameRate(line.frameRate);
  if (!rate || !segment.start) return 0;
  return WholeFramesBefore(clock.fileStart + *segment.start - clock.runStart, *rate);
}

// The input of a line: "-i SOURCE", after its format ("-f FORMAT"), and
// after "-copyts" and a seek ("-ss SEEK") where the line cuts.
struct InputPart {
  std::string source;
  std::string format;
  bool keepsTimestamps = false;
  std::optional<double> seek;
};

// Reads the input from `next` on and moves `next` past it.
std::optional<InputPart> ReadInput(const std::vector<std::string>& arguments, std::size_t& next) {
  InputPart input;
  for (; next < arguments.size() && arguments[next] != "-i"; ++next) {
    if (arguments[next] == "-copyts") {
      input.keepsTimestamps = true;
    } else if (next + 1 < arguments.size() && arguments[next] == "-ss") {
      input.seek = ParseSeconds(arguments[++next]);
      if (!input.seek) return std::nullopt;
    } else if (next + 1 < arguments.size() && arguments[next] == "-f") {
      input.format = arguments[++next];
    } else {
      return std::nullopt;
    }
  }
  if (next + 1 >= arguments.size() || (input.seek && !input.keepsTimestamps)) return std::nullopt;
  input.source = arguments[next + 1];
  next += 2;
  return input;
}

// A trim of the picture last among `filters` ("trim=start=S:end=E", either
// bound alone), taken out of them; nullopt, with the filters as they are,
// where there is none or it cannot be read.
std::optional<SegmentableLine::Trim> TakeLastTrim(std::string& filters) {
  const std::size_t comma = filters.rfind(',');
  const std::size_t begin = comma == std::string::npos ? 0 : comma + 1;
  std::string_view trim = std::string_view(filters).substr(begin);
  if (!trim.starts_with("trim=")) return std::nullopt;
  trim.remove_prefix(5);
  SegmentableLine::Trim bounds;
  while (!trim.empty()) {
    const std::size_t colon = trim.find(':');
    const std::string_view option = trim.substr(0, colon);
    std::optional<double>* bound = option.starts_with("start=") ? &bounds.start
                                   : option.starts_with("end=") ? &bounds.end
                                                                : nullptr;
    if (!bound) return std::nullopt;
    *bound = ParseSeconds(option.substr(option.find('=') + 1));
    if (!*bound) return std::nullopt;
    trim.remove_prefix(colon == std::string_view::npos ? trim.size() : colon + 1);
  }
  if (!bounds.start && !bounds.end) return std::nullopt;
  filters.erase(comma == std::string::npos ? 0 : comma);
  return bounds;
}

// Takes `filter` off the end of `filters`; false where it is not last there.
bool TakeLastFilter(std::string& filters, const std::string& filter) {
  if (filters == filter) {
    filters.clear();
    return true;
  }
  if (!filters.ends_with("," + filter)) return false;
  filters.erase(filters.size() - filter.size() - 1);
  return true;
}

// The whole input on ffmpeg's own clock; a cut as the front writes it: time
// stamps kept, a start and a length; or time stamps kept and the picture
// trimmed last, where the encoders' clock may be moved after the trim. False
// for anything else.
bool TakeSpan(const InputPart& input, const std::optional<double>& start,
              const std::optional<double>& length, const std::optional<EncoderClock>& encoderClock,
              SegmentableLine& line) {
  if (!input.keepsTimestamps) return !start && !length && !encoderClock;
  if (!start && !length && !input.seek) {
    if (encoderClock && !TakeLastFilter(line.videoFilters, encoderClock->VideoFilter()))
      return false;
    line.trim = TakeLastTrim(line.videoFilters);
    if (line.trim) line.trim->encoderClock = encoderClock;
    return line.trim.has_value();
  }
  if (encoderClock) return false;
  if (!start || !length) return false;
  line.cut = SegmentableLine::Cut{input.seek.value_or(0), *start, *length};
  return true;
}

// Elementary streams joined byte for byte by ffmpeg's concat protocol.
std::string ElementaryJoin(const std::vector<std::string>& parts) {
  std::string joined = "concat:";
  for (const std::string& part : parts) joined += (&part == &parts.front() ? "" : "|") + part;
  return joined;
}

// A list for ffmpeg's concat demuxer, handed over inline as a data URL, that
// puts each part's frames where its clock starts on the joined picture's
// clock: it reads each part from zero ("inpoint 0": its time stamps as they
// are) for as long as there is to the next part's clock, and the last part
// up to the slot of frame `frames` where a cut ends there. Each part is a
// URL of its own, not a path under the list's.
std::string ConcatList(const SegmentableLine& line, const std::vector<Segment>& segments,
                       const SourceClock& clock, const std::vector<std::string>& parts,
                       const std::optional<long long>& frames) {
  std::string list = "data:,ffconcat version 1.0\n";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const double partStart = WholeFramesBefore(line, segments[k], clock);
    list += "file file:" + parts[k] + "\ninpoint 0\n";
    if (k + 1 < parts.size()) {
      list += "duration " +
              FormatSeconds(WholeFramesBefore(line, segments[k + 1], clock) - partStart) + "\n";
    } else if (frames) {
      const double rate = ReadFrameRate(line.frameRate)->PerSecond();
      list += "outpoint " + FormatSeconds((static_cast<double>(*frames) - 0.5) / rate - partStart) +
              "\n";
    }
  }
  return list;
}

}  // namespace

std::optional<SegmentableLine> ReadSegmentableLine(const std::vector<std::string>& arguments) {
  // Global "-y", then the input, then the output's options and its file.
  if (arguments.empty() || arguments[0] != "-y") return std::nullopt;
  std::size_t i = 1;
  const std::optional<InputPart> input = ReadInput(arguments, i);
  if (!input || i >= arguments.size()) return std::nullopt;
  SegmentableLine line;
  line.source = input->source;
  line.sourceFormat = input->format;
  line.output = arguments.back();
  if (line.output.empty() || line.output[0] == '-' || line.output.find(':') != std::string::npos)
    return std::nullopt;
  std::string codec;
  std::string format;
  std::vector<std::string> soundMaps;
  std::optional<double> start;
  std::optional<double> length;
  std::optional<EncoderClock> encoderClock;
  for (; i + 1 < arguments.size(); i += 2) {
    const std::string& name = arguments[i];
    if (name == "-an") {  // the one option without a value
      line.soundMap.clear();
      --i;
      continue;
    }
    const std::string& value = arguments[i + 1];
    if (name == "-ss" || name == "-t") {
      const std::optional<double> seconds = ParseSeconds(value);
      if (!seconds) return std::nullopt;
      (name == "-ss" ? start : length) = seconds;
    } else if (name == "-vf") {
      line.videoFilters = value;
    } else if (name == "-r") {
      line.frameRate = value;
    } else if (name == EncoderClock::kOutputOption) {
      const std::optional<double> seconds = ParseSeconds(value);
      if (!seconds || *seconds <= 0) return std::nullopt;
      encoderClock = EncoderClock{*seconds};
    } else if (name == "-f") {
      format = value;
    } else if (name == "-map") {
      if (value.starts_with("0:a:0") || value.starts_with("0:i:"))
        soundMaps.push_back(value.ends_with('?') ? value.substr(0, value.size() - 1) : value);
      else if (!IsOneOf(value, kPictureChoice))
        return std::nullopt;
    } else if (IsOneOf(name, kVideoOptions)) {
      if (name == "-vcodec" || name == "-c:v") codec = value;
      line.videoOptions.insert(line.videoOptions.end(), {name, value});
    } else if (IsOneOf(name, kAudioOptions)) {
      line.audioOptions.insert(line.audioOptions.end(), {name, value});
    } else {
      return std::nullopt;
    }
  }
  line.kind = FindOutputKind(codec, format);
  if (i != arguments.size() - 1 || !line.kind || soundMaps.size() > 1 ||
      !TakeSpan(*input, start, length, encoderClock, line))
    return std::nullopt;
  if (!soundMaps.empty() && !line.soundMap.empty()) line.soundMap = soundMaps.front();
  return line;
}

const OutputKind* FindOutputKind(std::string_view codec, std::string_view format) {
  const auto kind = std::find_if(kOutputKinds.begin(), kOutputKinds.end(), [&](const auto& kind) {
    return kind.codec == codec && kind.format == format;
  });
  return kind == kOutputKinds.end() ? nullptr : &*kind;
}

std::vector<std::string> VideoSegmentArguments(const SegmentableLine& line, const Segment& segment,
                                               const SourceClock& clock,
                                               const std::string& output) {
  std::vector<std::string> arguments = QuietRun();
  arguments.insert(arguments.end(), {"-nostats", "-progress", "pipe:1", "-copyts"});
  if (segment.seek > 0) arguments.insert(arguments.end(), {"-ss", FormatSeconds(segment.seek)});
  AddInput(arguments, line);
  arguments.insert(arguments.end(), {"-map", "0:v:0"});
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
  // The frames go on the single run's clock by the same sums that run does:
  // the whole input's start comes off its time stamps in whole ticks, and a
  // cut's start (with the whole frames) comes off as the encoder takes the
  // output's start, so that the frame rate conversion meets every frame at
  // the very same distance from its slot.
  double outputStart = WholeFramesBefore(line, segment, clock);
  if (line.cut)
    outputStart += clock.runStart;
  else if (clock.runStart > 0)
    add("setpts=PTS-round(" + FormatSeconds(clock.runStart) + "/TB)");
  if (!filters.empty()) arguments.insert(arguments.end(), {"-vf", filters});
  if (outputStart > 0) arguments.insert(arguments.end(), {"-ss", FormatSeconds(outputStart)});
  arguments.insert(arguments.end(), line.videoOptions.begin(), line.videoOptions.end());
  arguments.insert(arguments.end(), {"-r", line.frameRate, "-an"});
  if (!line.kind->partStartClockOption.empty())
    arguments.insert(arguments.end(), {std::string(line.kind->partStartClockOption),
                                       std::to_string(ReadFrameRate(line.frameRate)->frames)});
  arguments.insert(arguments.end(), {"-f", std::string(line.kind->partFormat), output});
  return arguments;
}

std::vector<std::string> SoundArguments(const SegmentableLine& line, const std::string& output) {
  std::vector<std::string> arguments = QuietRun();
  arguments.push_back("-nostats");
  if (line.cut || line.trim) arguments.push_back("-copyts");
  if (line.cut) {
    if (line.cut->seek > 0)
      arguments.insert(arguments.end(), {"-ss", FormatSeconds(line.cut->seek)});
  }
  AddInput(arguments, line);
  arguments.insert(arguments.end(), {"-map", line.soundMap, "-vn"});
  if (line.cut)
    arguments.insert(arguments.end(), {"-ss", FormatSeconds(line.cut->start), "-t",
                                       FormatSeconds(line.cut->length)});
  arguments.insert(arguments.end(), line.audioOptions.begin(), line.audioOptions.end());
  // The sound's filters move its clock as the line's do (a split title's
  // later file); the move goes back with the offset.
  double offset = line.kind->soundOffset;
  if (line.trim && line.trim->encoderClock) offset += line.trim->encoderClock->seconds;
  if (offset > 0)
    arguments.insert(arguments.end(),
                     {std::string(EncoderClock::kOutputOption), FormatSeconds(offset)});
  arguments.insert(arguments.end(), {"-f", std::string(line.kind->soundFormat), output});
  return arguments;
}

std::vector<std::string> MultiplexArguments(
    const SegmentableLine& line, const std::vector<Segment>& segments, const SourceClock& clock,
    const std::vector<std::string>& videoParts, double videoOffset,
    const std::optional<std::string>& sound, double soundOffset,
    const std::optional<long long>& frames) {
  std::vector<std::string> arguments = QuietRun();
  arguments.insert(arguments.end(), {"-nostats"});
  if (line.kind->ElementaryParts()) {
    arguments.insert(
        arguments.end(),
        {"-fflags", "+genpts", "-itsoffset", FormatSeconds(videoOffset), "-r", line.frameRate, "-f",
         std::string(line.kind->elementaryReader), "-i", ElementaryJoin(videoParts)});
  } else {
    arguments.insert(arguments.end(),
                     {"-itsoffset", FormatSeconds(videoOffset), "-f", "concat", "-safe", "0", "-i",
                      ConcatList(line, segments, clock, videoParts, frames)});
  }
  if (sound)
    arguments.insert(arguments.end(), {"-itsoffset", FormatSeconds(soundOffset), "-i", *sound});
  arguments.insert(arguments.end(), {"-map", "0:v:0"});
  if (sound) arguments.insert(arguments.end(), {"-map", "1:a:0"});
  arguments.insert(arguments.end(), {"-c", "copy"});
  if (line.kind->ElementaryParts()) {
    // Frames beyond the last are dropped as packets, so that the sound goes
    // on to its own end ("-frames:v" would end the whole output there).
    const std::string stamps = "setts=pts=DTS+DURATION";
    arguments.insert(
        arguments.end(),
        {"-bsf:v",
         frames ? "noise=drop=gte(n\\," + std::to_string(*frames) + ")," + stamps : stamps});
  }
  arguments.insert(arguments.end(), {"-f", std::string(line.kind->format), line.output});
  return arguments;
}

std::vector<double> SplitPoints(double seconds, int count) {
  std::vector<double> points;
  for (int k = 1; k < count; ++k) points.push_back(seconds * k / count);
  return points;
}

}  // namespace converter
