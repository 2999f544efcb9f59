/*
 * Recognises the one thumbnail line shape the front writes and takes out its source, seek, start,
 * quality and output. It returns nullopt for any other shape, so the line goes to ffmpeg
 * unchanged. ReadFramePictureLine walks the arguments in order: the fixed leading flags, an
 * optional input seek, the source, then output options in any order, with the last argument as the
 * output. Times become whole microseconds through integer arithmetic, and the output must be a
 * plain file path.
 */
#include "converter/FramePictureLine.h"

#include <charconv>
#include <cstddef>
#include <string_view>

namespace converter {
namespace {

// The picture's filters as the rewrite writes them for a one-frame line:
// the deinterlacer, then the display shape.
constexpr std::string_view kPictureFilters =
    "yadif=deint=interlaced,scale=round(iw*sar):ih,setsar=1";

// Seconds written "S" or "S.ffffff" (as the rewrite writes them) as whole
// microseconds; nullopt for any other text.
std::optional<std::int64_t> ParseMicroseconds(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Refuses "", ".5", "12." and anything finer than a microsecond, such as "1.0000001".
  if (whole.empty() || fraction.size() > 6 || (point != std::string_view::npos && fraction.empty()))
    return std::nullopt;
  std::int64_t seconds = 0;
  const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
  // The cap keeps the multiplication by a million well inside int64; a leading minus parses, but
  // negatives are refused here.
  if (error != std::errc() || end != whole.data() + whole.size() || seconds < 0 ||
      seconds > 1'000'000'000)
    return std::nullopt;
  std::int64_t microseconds = seconds * 1'000'000;
  // Each digit is worth a tenth of the one before: "2.05" gives 2'000'000 + 0 * 100'000 + 5 *
  // 10'000 = 2'050'000.
  std::int64_t scale = 100'000;
  for (const char digit : fraction) {
    if (digit < '0' || digit > '9') return std::nullopt;
    microseconds += (digit - '0') * scale;
    scale /= 10;
  }
  return microseconds;
}

std::optional<double> ParseQuality(std::string_view text) {
  double quality = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), quality);
  // The negated test also refuses NaN, and the cap refuses infinity.
  if (error != std::errc() || end != text.data() + text.size() || !(quality > 0) || quality > 1e4)
    return std::nullopt;
  return quality;
}

bool IsPlainPath(std::string_view path) {
  // "-" is standard output and "name:..." may name a protocol.
  const std::size_t colon = path.find(':');
  // A colon passes only after a slash: "./a:b.jpg" is kept and "a:b.jpg" is refused.
  return !path.empty() && path.front() != '-' &&
         (colon == std::string_view::npos || path.find('/') < colon);
}

}  // namespace

std::optional<FramePictureLine> ReadFramePictureLine(const std::vector<std::string>& arguments) {
  FramePictureLine line;
  std::size_t i = 0;
  // Returns nullopt once the arguments run out, so the comparisons that follow fail instead of
  // reading past the end.
  const auto next = [&]() -> std::optional<std::string_view> {
    if (i >= arguments.size()) return std::nullopt;
    return arguments[i++];
  };
  // Global and input options, up to the source.
  if (next() != "-y" || next() != "-copyts") return std::nullopt;
  std::optional<std::string_view> word = next();
  if (word == "-ss") {
    const std::optional<std::string_view> value = next();
    line.seekMicroseconds = value ? ParseMicroseconds(*value) : std::nullopt;
    if (!line.seekMicroseconds) return std::nullopt;
    word = next();
  }
  // Taken before the word is checked, so a missing "-i" and a missing source both refuse the line.
  const std::optional<std::string_view> source = next();
  if (word != "-i" || !source) return std::nullopt;
  line.source = *source;

  // Output options in any order, then the output as the last argument.
  bool videoMapped = false, oneFrame = false, noAudio = false, mjpeg = false, filtered = false;
  std::optional<std::int64_t> start;
  // Runs while two or more arguments remain, which keeps the last one for the output.
  while (i + 1 < arguments.size()) {
    const std::string_view option = arguments[i++];
    if (option == "-an") {
      noAudio = true;
      continue;
    }
    const std::string_view value = arguments[i++];
    if (i >= arguments.size()) return std::nullopt;  // the value was the last argument
    // A later output "-ss" replaces an earlier one, and a quality that does not parse falls to the
    // final else and refuses the line.
    if (option == "-map" && value == "0:v:0?")
      videoMapped = true;
    else if (option == "-map" && value == "0:a:0?")
      continue;
    else if (option == "-ss")
      start = ParseMicroseconds(value);
    else if ((option == "-vframes" || option == "-frames:v") && value == "1")
      oneFrame = true;
    else if ((option == "-vcodec" || option == "-c:v" || option == "-codec:v") && value == "mjpeg")
      continue;
    else if (option == "-f" && value == "mjpeg")
      mjpeg = true;
    else if (option == "-vf" && value == kPictureFilters)
      filtered = true;
    else if ((option == "-q:v" || option == "-qscale:v" || option == "-qscale" || option == "-q") &&
             (line.quality = ParseQuality(value)))
      continue;
    else
      return std::nullopt;
  }
  if (i + 1 != arguments.size() || !videoMapped || !oneFrame || !noAudio || !mjpeg || !filtered ||
      !start || !IsPlainPath(arguments[i]))
    return std::nullopt;
  line.startMicroseconds = *start;
  line.output = arguments[i];
  return line;
}

}  // namespace converter
