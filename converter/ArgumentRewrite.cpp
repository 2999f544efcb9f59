#include "converter/ArgumentRewrite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <regex>
#include <string_view>
#include <utility>

#include "converter/DisplayFit.h"
#include "converter/EncoderClock.h"
#include "converter/SecondsText.h"

namespace converter {

namespace {

// Options that take no value. Every other option is taken to take one, which
// is true of all options the programs write.
constexpr std::array kFlags = {
    std::string_view("-y"),           std::string_view("-n"),        std::string_view("-an"),
    std::string_view("-vn"),          std::string_view("-sn"),       std::string_view("-dn"),
    std::string_view("-shortest"),    std::string_view("-re"),       std::string_view("-copyts"),
    std::string_view("-hide_banner"), std::string_view("-nostdin"),  std::string_view("-stdin"),
    std::string_view("-stats"),       std::string_view("-nostats"),  std::string_view("-benchmark"),
    std::string_view("-h"),           std::string_view("-version"),  std::string_view("-formats"),
    std::string_view("-codecs"),      std::string_view("-encoders"), std::string_view("-decoders"),
};

// ffmpeg's options that apply to the whole run rather than to one file.
constexpr std::array kGlobalOptions = {
    std::string_view("-y"),
    std::string_view("-n"),
    std::string_view("-hide_banner"),
    std::string_view("-nostdin"),
    std::string_view("-stdin"),
    std::string_view("-stats"),
    std::string_view("-nostats"),
    std::string_view("-benchmark"),
    std::string_view("-loglevel"),
    std::string_view("-v"),
    std::string_view("-filter_complex"),
};

constexpr std::array kBitRateOptions = {
    std::string_view("-b"),       std::string_view("-ab"),      std::string_view("-vb"),
    std::string_view("-b:v"),     std::string_view("-b:a"),     std::string_view("-maxrate"),
    std::string_view("-minrate"), std::string_view("-bufsize"),
};

constexpr std::array kAudioCodecOptions = {std::string_view("-acodec"), std::string_view("-c:a"),
                                           std::string_view("-codec:a")};

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// One option with its value (when it takes one and the line gives it), or a
// plain argument.
struct Item {
  std::string name;
  std::optional<std::string> value;
  bool IsOption() const { return name.size() > 1 && name[0] == '-'; }
  bool HasValue(std::string_view option) const { return name == option && value; }
};

using Options = std::vector<Item>;

// An input: its options, then "-i" and the source.
struct Input {
  Options options;
  std::string source;
};

// An output: its options, then its file; the options after the last file
// make an output without one.
struct Output {
  Options options;
  std::optional<std::string> file;
};

// A command line in ffmpeg's own model. The global options are those of
// kGlobalOptions that lead the line; one written later stays among the
// options it stands with. Whatever stands between two inputs belongs to the
// second.
struct CommandLine {
  Options global;
  std::vector<Input> inputs;
  std::vector<Output> outputs;
};

std::vector<Item> ToItems(const std::vector<std::string>& arguments) {
  std::vector<Item> items;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    Item item{arguments[i], std::nullopt};
    if (item.IsOption() && !IsOneOf(item.name, kFlags) && i + 1 < arguments.size())
      item.value = arguments[++i];
    items.push_back(std::move(item));
  }
  return items;
}

// Reads the arguments into the model; Flatten writes it out again, so that
// Flatten(Parse(arguments)) gives back `arguments`.
CommandLine Parse(const std::vector<std::string>& arguments) {
  std::vector<Item> items = ToItems(arguments);
  const auto isInput = [](const Item& item) { return item.HasValue("-i"); };
  auto inputsLeft = std::count_if(items.begin(), items.end(), isInput);
  CommandLine line;
  bool leading = true;
  Options options;
  for (Item& item : items) {
    leading = leading && IsOneOf(item.name, kGlobalOptions);
    if (leading) {
      line.global.push_back(std::move(item));
    } else if (isInput(item)) {
      --inputsLeft;
      line.inputs.push_back(Input{std::exchange(options, {}), std::move(*item.value)});
    } else if (inputsLeft == 0 && !item.IsOption()) {
      line.outputs.push_back(Output{std::exchange(options, {}), std::move(item.name)});
    } else {
      options.push_back(std::move(item));
    }
  }
  if (!options.empty()) line.outputs.push_back(Output{std::move(options), std::nullopt});
  return line;
}

std::vector<std::string> Flatten(CommandLine line) {
  std::vector<std::string> arguments;
  const auto add = [&arguments](Options& options) {
    for (Item& item : options) {
      arguments.push_back(std::move(item.name));
      if (item.value) arguments.push_back(std::move(*item.value));
    }
  };
  add(line.global);
  for (Input& input : line.inputs) {
    add(input.options);
    arguments.push_back("-i");
    arguments.push_back(std::move(input.source));
  }
  for (Output& output : line.outputs) {
    add(output.options);
    if (output.file) arguments.push_back(std::move(*output.file));
  }
  return arguments;
}

// Every option list of the line, in the order of the line.
std::vector<Options*> OptionLists(CommandLine& line) {
  std::vector<Options*> lists = {&line.global};
  for (Input& input : line.inputs) lists.push_back(&input.options);
  for (Output& output : line.outputs) lists.push_back(&output.options);
  return lists;
}

// The first option of the line that `matches`, with the list that holds it.
struct Found {
  Options* list = nullptr;
  Options::iterator item;
};

template <typename Predicate>
std::optional<Found> FindFirst(CommandLine& line, Predicate matches) {
  for (Options* list : OptionLists(line)) {
    const auto item = std::find_if(list->begin(), list->end(), matches);
    if (item != list->end()) return Found{list, item};
  }
  return std::nullopt;
}

void RewriteValue(Item& item) {
  if (!item.value) return;
  std::string& value = *item.value;
  static const std::regex kKilobits("[0-9]+(\\.[0-9]+)?kb");
  if (IsOneOf(item.name, kBitRateOptions) && std::regex_match(value, kKilobits)) value.pop_back();
  if (item.name == "-b") item.name = "-b:v";
  if (IsOneOf(item.name, kAudioCodecOptions) && value == "libfaac") value = "aac";
}

// "-async N" asks for sound kept in sync with the picture by stretching or
// squeezing it by at most N samples a second. Today's ffmpeg still takes the
// option but, on AC-3 DVD sound, piles up seconds of extra sound under
// non-monotonic time stamps; its resampling filter with the same setting
// does what the option meant. The filter joins an audio filter chain the
// line already has.
void ReplaceAsync(CommandLine& line) {
  const std::optional<Found> async =
      FindFirst(line, [](const Item& item) { return item.HasValue("-async"); });
  if (!async) return;
  const std::string resample = "aresample=async=" + *async->item->value + ":min_hard_comp=0.01";
  const std::optional<Found> chain = FindFirst(
      line, [](const Item& item) { return item.HasValue("-af") || item.HasValue("-filter:a"); });
  if (!chain) {
    *async->item = Item{"-af", resample};
  } else {
    *chain->item->value += "," + resample;
    async->list->erase(async->item);
  }
}

// A one-frame picture ("-vframes 1") is written at the shape it is shown
// at: a frame whose pixels are not square (DV, DVD: 720 x 480 shown at 4:3)
// is scaled to square pixels, unless the line sizes or filters the picture
// itself.
std::optional<Item> DisplayShapeFor(const Options& frames, const Options& outputOptions) {
  const auto isOneFrame = [](const Item& item) {
    return item.HasValue("-vframes") && *item.value == "1";
  };
  const auto shapesPicture = [](const Item& item) {
    return item.name == "-s" || item.name == "-vf" || item.name == "-filter:v";
  };
  const bool oneFrame = std::any_of(frames.begin(), frames.end(), isOneFrame) ||
                        std::any_of(outputOptions.begin(), outputOptions.end(), isOneFrame);
  if (!oneFrame || std::any_of(outputOptions.begin(), outputOptions.end(), shapesPicture))
    return std::nullopt;
  return Item{"-vf", "scale=round(iw*sar):ih,setsar=1"};
}

constexpr std::array kVideoFilters = {std::string_view("-vf"), std::string_view("-filter:v")};
constexpr std::array kAudioFilters = {std::string_view("-af"), std::string_view("-filter:a")};

// Puts `filter` first in the filter chain of `options` that one of `names`
// gives, or makes it that chain ahead of the options (a last option may lack
// its value).
void LeadChain(Options& options, const std::array<std::string_view, 2>& names,
               const std::string& filter) {
  const auto chain = std::find_if(options.begin(), options.end(), [&](const Item& item) {
    return item.value && IsOneOf(item.name, names);
  });
  if (chain == options.end())
    options.insert(options.begin(), Item{std::string(names.front()), filter});
  else
    *chain->value = filter + "," + *chain->value;
}

// Interlaced frames (DV, most DVD video) hold two fields taken a field apart;
// written as progressive frames they comb wherever the picture moves. yadif
// with deint=interlaced rebuilds only the frames the decoder flags interlaced,
// in their own field order, one frame for each frame so that every time stamp
// stays; frames flagged progressive pass through bit for bit.
constexpr std::string_view kDeinterlace = "yadif=deint=interlaced";

bool CopiesVideo(const Item& item) {
  static constexpr std::array kCodecOptions = {
      std::string_view("-vcodec"), std::string_view("-c:v"), std::string_view("-codec:v"),
      std::string_view("-c"), std::string_view("-codec")};
  return IsOneOf(item.name, kCodecOptions) && item.value == "copy";
}

// Whether a video filter chain deinterlaces by itself (a DVD title's line
// chooses its own deinterlacer); a second one would only blur.
bool DeinterlacesItself(const Item& item) {
  if (!item.value || !IsOneOf(item.name, kVideoFilters)) return false;
  std::string_view chain = *item.value;
  while (!chain.empty()) {
    const std::size_t comma = chain.find(',');
    const std::string_view filter = chain.substr(0, chain.find_first_of("=,"));
    if (filter == "yadif" || filter == "bwdif") return true;
    if (comma == std::string_view::npos) break;
    chain.remove_prefix(comma + 1);
  }
  return false;
}

// Puts the deinterlacer first in the output's video filter chain, unless the output writes no
// picture, copies it, deinterlaces by itself, or the line filters with a graph of its own.
void Deinterlace(CommandLine& line) {
  if (FindFirst(line, [](const Item& item) { return item.name == "-filter_complex"; })) return;
  Options& options = line.outputs.front().options;
  if (std::any_of(options.begin(), options.end(), [](const Item& item) {
        return item.name == "-vn" || CopiesVideo(item) || DeinterlacesItself(item);
      }))
    return;
  LeadChain(options, kVideoFilters, std::string(kDeinterlace));
}

// Ends the output's video filter chain with `filter`, or makes it that chain.
void EndVideoChain(Options& options, const std::string& filter) {
  const auto chain = std::find_if(options.begin(), options.end(), [](const Item& item) {
    return item.value && IsOneOf(item.name, kVideoFilters);
  });
  if (chain == options.end())
    options.push_back(Item{std::string(kVideoFilters.front()), filter});
  else
    *chain->value += "," + filter;
}

// FLV says nothing of a pixel's shape: a player shows its pixels square.
bool WritesFlv(const Output& output) {
  const bool flvOption =
      std::any_of(output.options.begin(), output.options.end(), [](const Item& item) {
        return (item.name == "-f" || item.name == "-vcodec" || item.name == "-c:v") &&
               item.value == "flv";
      });
  return flvOption || (output.file && output.file->size() > 4 &&
                       output.file->compare(output.file->size() - 4, 4, ".flv") == 0);
}

// A picture keeps the shape it is shown at: with a size, it is fitted into
// that frame with black bands where its shape differs (the size alone would
// stretch it); without one, FLV gets square pixels. After the line's own
// filters, so that the deinterlacer still sees the source's fields.
void ShapePicture(CommandLine& line) {
  if (FindFirst(line, [](const Item& item) { return item.name == "-filter_complex"; })) return;
  Output& output = line.outputs.front();
  Options& options = output.options;
  if (std::any_of(options.begin(), options.end(),
                  [](const Item& item) { return item.name == "-vn" || CopiesVideo(item); }))
    return;
  const auto size = std::find_if(options.begin(), options.end(),
                                 [](const Item& item) { return item.HasValue("-s"); });
  if (size != options.end()) {
    if (const std::optional<PictureSize> frame = ParsePictureSize(*size->value))
      EndVideoChain(options, FitInto(*frame));
  } else if (WritesFlv(output)) {
    EndVideoChain(options, SquarePixels());
  }
}

struct SeekSplit {
  bool copyTimestamps = false;
  std::optional<Item> inputStart;
  std::optional<Item> outputStart;
};

// The start goes before the input as a fast seek to a point before a
// keyframe at or before it, and the rest of the way is decoded and dropped
// after the input up to the first frame at or after the start. A seek
// straight to the start would begin decoding at the first keyframe after
// wherever the seek landed, which in an MPEG program stream can be many
// frames after the start.
SeekSplit SplitSeek(const std::optional<Item>& start, const std::string& source,
                    const StartLookup& startPoint) {
  if (!start) return {};
  const std::optional<double> seconds = ParseSeconds(*start->value);
  if (!seconds) return {false, start, std::nullopt};  // not a time: ffmpeg will say so
  // Times beyond any real clock stay as written, so that no arithmetic on
  // them overflows.
  const auto plausible = [](double time) { return std::isfinite(time) && std::abs(time) < 1e9; };
  const std::optional<StartPoint> point =
      startPoint && plausible(*seconds) ? startPoint(source, *seconds) : std::nullopt;
  if (!point || !plausible(point->origin) || !plausible(point->seek) ||
      !plausible(point->firstFrame))
    return {false, std::nullopt, start};
  const auto outputUs = std::llround((point->origin + point->firstFrame - kBeforeFirstFrame) * 1e6);
  if (outputUs < 0) return {false, std::nullopt, start};
  const auto seekUs = std::llround(point->seek * 1e6);
  SeekSplit split{true, std::nullopt, Item{"-ss", FormatMicroseconds(outputUs)}};
  if (seekUs > 0) split.inputStart = Item{"-ss", FormatMicroseconds(seekUs)};
  return split;
}

// Takes the start ("-ss") and the length ("-t") out of `options` into
// `start` and `length`; a later one replaces an earlier one, as the old
// converter read them. One without its value stays where it is: ffmpeg will
// say what is missing.
void TakeStartAndLength(Options& options, std::optional<Item>& start, std::optional<Item>& length) {
  Options kept;
  for (Item& item : options) {
    if (item.HasValue("-ss"))
      start = std::move(item);
    else if (item.HasValue("-t"))
      length = std::move(item);
    else
      kept.push_back(std::move(item));
  }
  options = std::move(kept);
}

// Takes every "-vframes" out of the inputs' options, in order.
Options TakeFrames(std::vector<Input>& inputs) {
  Options frames;
  for (Input& input : inputs) {
    Options kept;
    for (Item& item : input.options)
      (item.name == "-vframes" ? frames : kept).push_back(std::move(item));
    input.options = std::move(kept);
  }
  return frames;
}

// The move of a span's clock towards zero for the encoders, at the output's
// frame rate; none where the span starts with its title or the output keeps
// the source's rate.
std::optional<EncoderClock> EncoderClockOfSpan(const TitleSpan& span, const Output& output) {
  if (!span.start) return std::nullopt;
  const auto rate = std::find_if(output.options.begin(), output.options.end(),
                                 [](const Item& item) { return item.HasValue("-r"); });
  if (rate == output.options.end()) return std::nullopt;
  const std::optional<FrameRate> frameRate = ReadFrameRate(*rate->value);
  if (!frameRate) return std::nullopt;
  return EncoderClockBefore(*span.start, *frameRate);
}

// The cut of a file of a split DVD title: its span's input on the raw clock,
// picture and sound from just before the span's start to just before its end.
// The cuts lead the output's filters; the deinterlacer goes before the
// picture's cut, so that it still sees the frames on both sides of it.
// Each cut is followed by the move of the encoders' clock (EncoderClock.h).
void CutToTitleSpan(const TitleSpan& span, Input& input, Output& output) {
  input.source = span.input;
  input.options.push_back(Item{"-copyts", std::nullopt});
  std::string bounds;
  const auto add = [&bounds](const char* name, double seconds) {
    if (!bounds.empty()) bounds += ':';
    bounds +=
        name + FormatMicroseconds(std::max(0LL, std::llround((seconds - kBeforeFirstFrame) * 1e6)));
  };
  if (span.start) add("start=", *span.start);
  if (span.end) add("end=", *span.end);
  std::string pictureChain = "trim=" + bounds;
  std::string soundChain = "atrim=" + bounds;
  if (const std::optional<EncoderClock> clock = EncoderClockOfSpan(span, output)) {
    pictureChain += "," + clock->VideoFilter();
    soundChain += "," + clock->AudioFilter();
    output.options.push_back(
        Item{std::string(EncoderClock::kOutputOption), FormatSeconds(clock->seconds)});
  }
  LeadChain(output.options, kVideoFilters, pictureChain);
  LeadChain(output.options, kAudioFilters, soundChain);
}

// The old converter's start, length and one-frame picture, said to today's
// ffmpeg around the last input and the first output (see RewriteArguments).
void RewriteStart(CommandLine& line, const StartLookup& startPoint,
                  const TitleSpanLookup& titleSpan) {
  // Kept time stamps would put the inputs of a line with several of them on
  // different clocks.
  const bool singleInput = line.inputs.size() == 1;
  const bool hasMap =
      FindFirst(line, [](const Item& item) { return item.name == "-map"; }).has_value();
  Options frames = TakeFrames(line.inputs);
  Input& input = line.inputs.back();
  if (line.outputs.empty()) line.outputs.emplace_back();
  Output& output = line.outputs.front();
  std::optional<Item> start;
  std::optional<Item> length;
  TakeStartAndLength(input.options, start, length);
  TakeStartAndLength(output.options, start, length);

  const SeekSplit seek = SplitSeek(start, input.source, singleInput ? startPoint : StartLookup());
  if (seek.copyTimestamps) input.options.push_back(Item{"-copyts", std::nullopt});
  if (seek.inputStart) input.options.push_back(*seek.inputStart);

  Options options;
  if (singleInput && !hasMap) {
    options.push_back(Item{"-map", "0:v:0?"});
    options.push_back(Item{"-map", "0:a:0?"});
  }
  if (seek.outputStart) options.push_back(*seek.outputStart);
  if (length) options.push_back(std::move(*length));
  const std::optional<Item> displayShape = DisplayShapeFor(frames, output.options);
  std::move(frames.begin(), frames.end(), std::back_inserter(options));
  std::move(output.options.begin(), output.options.end(), std::back_inserter(options));
  if (displayShape) options.push_back(*displayShape);
  output.options = std::move(options);
  if (singleInput && !start && !length && titleSpan)
    if (const std::optional<TitleSpan> span = titleSpan(input.source))
      CutToTitleSpan(*span, input, output);
  Deinterlace(line);
  ShapePicture(line);
}

}  // namespace

std::vector<std::string> RewriteArguments(const std::vector<std::string>& arguments,
                                          const StartLookup& startPoint,
                                          const TitleSpanLookup& titleSpan) {
  CommandLine line = Parse(arguments);
  for (Options* options : OptionLists(line))
    for (Item& item : *options) RewriteValue(item);
  ReplaceAsync(line);
  if (!line.inputs.empty()) RewriteStart(line, startPoint, titleSpan);
  return Flatten(std::move(line));
}

}  // namespace converter
