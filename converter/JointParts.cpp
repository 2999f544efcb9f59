#include "converter/JointParts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <regex>
#include <string_view>

#include "converter/DisplayFit.h"

namespace converter {
namespace {

// Options with which a line picks, cuts or filters what it reads itself; a
// joint run that has one is left as it is.
constexpr std::array kOwnReading = {
    std::string_view("-ss"),       std::string_view("-t"),
    std::string_view("-to"),       std::string_view("-vf"),
    std::string_view("-af"),       std::string_view("-filter:v"),
    std::string_view("-filter:a"), std::string_view("-filter_complex"),
    std::string_view("-map"),      std::string_view("-vframes"),
    std::string_view("-vn"),       std::string_view("-an"),
};

bool ReadsOnItsOwn(const std::vector<std::string>& arguments) {
  return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
    return std::find(kOwnReading.begin(), kOwnReading.end(), argument) != kOwnReading.end();
  });
}

// Writes the video bit rate of an intermediate cut as a constant quality:
// MPEG-1 at quantiser 2 keeps what the eye can tell apart, so the joint run
// encodes (nearly) the source's own frames once at the asked bit rate.
std::vector<std::string> AtHighQuality(std::vector<std::string> arguments) {
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "-b" || arguments[i] == "-b:v") {
      arguments[i] = "-q:v";
      arguments[i + 1] = "2";
    }
  }
  return arguments;
}

// Samples of sound as long as the part's frames.
std::int64_t PartSamples(const JointPart& part, int sampleRate) {
  return std::llround(static_cast<double>(part.frames) * sampleRate * part.rateDen / part.rateNum);
}

std::string JoinGraph(const std::vector<JointPart>& parts, PictureSize frame, int sarNum,
                      int sarDen, const std::string& async) {
  const auto withSound =
      std::find_if(parts.begin(), parts.end(), [](const JointPart& part) { return part.hasAudio; });
  const bool sound = withSound != parts.end();
  const int sampleRate = sound ? withSound->sampleRate : 48000;
  const std::string fit = FitInto(frame, sarNum, sarDen);
  std::string graph;
  std::string segments;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const JointPart& part = parts[k];
    const std::string index = std::to_string(k);
    // Frame n of the part at n frame durations: every frame once, on the
    // output's rate, whatever time stamps the part's file gave it.
    graph += "[" + index + ":v:0]setpts=N*" + std::to_string(part.rateDen) + "/" +
             std::to_string(part.rateNum) + "/TB," + fit + "[v" + index + "];";
    segments += "[v" + index + "]";
    if (!sound) continue;
    const std::string samples =
        std::to_string(PartSamples(part, part.hasAudio ? part.sampleRate : sampleRate));
    if (part.hasAudio) {
      // The part's sound on the clock of its first frame; what comes before
      // that frame is cut, a late start padded, and the end cut or padded to
      // the frames' length. The rate is held to the part's own, so that the
      // samples counted are the part's (the output's rate comes after the
      // join).
      graph += "[" + index + ":a:0]asetpts=PTS-" + std::to_string(part.firstFrameTicks) + "/" +
               std::to_string(part.clockRate) + "/TB,aresample=" + std::to_string(part.sampleRate) +
               ":async=" + async + ":min_hard_comp=0.01:first_pts=0,apad=whole_len=" + samples +
               ",atrim=end_sample=" + samples + "[a" + index + "];";
    } else {
      graph += "anullsrc=r=" + std::to_string(sampleRate) +
               ":cl=stereo,atrim=end_sample=" + samples + "[a" + index + "];";
    }
    segments += "[a" + index + "]";
  }
  graph += segments + "concat=n=" + std::to_string(parts.size()) + ":v=1:a=" + (sound ? "1" : "0") +
           "[v]" + (sound ? "[a]" : "");
  return graph;
}

std::vector<std::string> JoinByFrames(const std::vector<std::string>& arguments,
                                      std::size_t inputAt, const std::vector<JointPart>& parts) {
  std::optional<PictureSize> size;
  std::string async = "1";
  std::vector<std::string> before(arguments.begin(), arguments.begin() + inputAt);
  std::vector<std::string> after;
  for (std::size_t i = inputAt + 2; i < arguments.size(); ++i) {
    if (arguments[i] == "-async" && i + 1 < arguments.size()) {
      async = arguments[++i];
      continue;
    }
    if (arguments[i] == "-s" && i + 1 < arguments.size()) size = ParsePictureSize(arguments[i + 1]);
    after.push_back(arguments[i]);
  }
  const JointPart& first = parts.front();
  const PictureSize frame = size.value_or(PictureSize{first.width, first.height});
  const int sarNum = size ? 1 : first.sarNum;
  const int sarDen = size ? 1 : first.sarDen;
  const bool sound =
      std::any_of(parts.begin(), parts.end(), [](const JointPart& part) { return part.hasAudio; });

  std::vector<std::string> rewritten = std::move(before);
  for (const JointPart& part : parts) {
    rewritten.push_back("-i");
    rewritten.push_back(part.path);
  }
  rewritten.push_back("-filter_complex");
  rewritten.push_back(JoinGraph(parts, frame, sarNum, sarDen, async));
  rewritten.push_back("-map");
  rewritten.push_back("[v]");
  if (sound) {
    rewritten.push_back("-map");
    rewritten.push_back("[a]");
  }
  rewritten.insert(rewritten.end(), after.begin(), after.end());
  return rewritten;
}

}  // namespace

bool IsJointIntermediate(const std::string& path) {
  static const std::regex kIntermediate(
      "(^|.*/)Vorneth/ClipLoom/tmp/+(\\.[0-9]+\\.partial|[0-9]+)\\.mpg");
  return std::regex_match(path, kIntermediate);
}

std::vector<std::string> RewriteJointJob(const std::vector<std::string>& arguments,
                                         const JointPartsLookup& parts) {
  const auto input = std::find(arguments.begin(), arguments.end(), "-i");
  if (input == arguments.end() || input + 1 == arguments.end() ||
      std::find(input + 1, arguments.end(), "-i") != arguments.end())
    return arguments;
  if (IsJointIntermediate(arguments.back())) return AtHighQuality(arguments);
  if (!parts || ReadsOnItsOwn(arguments)) return arguments;
  const std::optional<std::vector<JointPart>> found = parts(*(input + 1));
  if (!found || found->empty()) return arguments;
  return JoinByFrames(arguments, static_cast<std::size_t>(input - arguments.begin()), *found);
}

}  // namespace converter
