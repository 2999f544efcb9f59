#include "converter/TitleSpanProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <regex>
#include <system_error>
#include <vector>

#include "converter/ByteRangeUrl.h"

namespace converter {
namespace {

namespace fs = std::filesystem;

// The clock runs on across a boundary where the last times of the earlier
// file lie within this of the later file's first keyframe.
constexpr double kContinuous = kHeadSeconds;

struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using InputPointer = std::unique_ptr<AVFormatContext, InputCloser>;

// The file of the same title set `step` files away from `source`, where it
// exists.
std::optional<fs::path> Neighbour(const fs::path& source, int step) {
  static const std::regex kPart("VTS_[0-9]{2}_([1-9])\\.VOB", std::regex::icase);
  std::string name = source.filename().string();
  std::smatch match;
  if (!std::regex_match(name, match, kPart)) return std::nullopt;
  const int part = match.str(1)[0] - '0' + step;
  if (part < 1 || part > 9) return std::nullopt;
  name[static_cast<std::size_t>(match.position(1))] = static_cast<char>('0' + part);
  const fs::path neighbour = source.parent_path() / name;
  std::error_code error;
  if (!fs::is_regular_file(neighbour, error)) return std::nullopt;
  return neighbour;
}

// Opens `path` with only the times the stream stores: times that ffmpeg
// would infer depend on where reading began, and the boundary must be the
// same whichever file's conversion looks for it.
InputPointer OpenStored(const fs::path& path, int& video) {
  AVFormatContext* opened = avformat_alloc_context();
  if (!opened) return nullptr;
  opened->flags |= AVFMT_FLAG_NOFILLIN;
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  InputPointer input(opened);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
  video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) return nullptr;
  return input;
}

// A packet's stored time in seconds on the raw clock, if it has one.
std::optional<double> StoredTime(const AVFormatContext& input, const AVPacket& packet) {
  const int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
  if (stamp == AV_NOPTS_VALUE) return std::nullopt;
  return av_q2d(input.streams[packet.stream_index]->time_base) * static_cast<double>(stamp);
}

struct Boundary {
  double time = 0;
  // Bytes of the later file to read for the frames and sound before `time`.
  int64_t head = 0;
};

// The boundary at the start of `later`. Its first video packet is skipped:
// it may be the rest of a picture begun in the earlier file.
std::optional<Boundary> BoundaryAtStartOf(const fs::path& later) {
  int video = -1;
  const InputPointer input = OpenStored(later, video);
  if (!input) return std::nullopt;
  const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  bool firstVideo = true;
  std::optional<Boundary> boundary;
  int64_t head = 0;
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    const bool isVideo = packet->stream_index == video;
    const std::optional<double> time = StoredTime(*input, *packet);
    if (packet->pos >= 0) head = std::max(head, packet->pos + packet->size);
    const bool keyframe = isVideo && !firstVideo && (packet->flags & AV_PKT_FLAG_KEY) &&
                          packet->pts != AV_NOPTS_VALUE;
    firstVideo = firstVideo && !isVideo;
    av_packet_unref(packet.get());
    if (!boundary && keyframe) boundary = Boundary{*time, 0};
    if (boundary && time && *time > boundary->time + kHeadSeconds) break;
  }
  if (boundary) boundary->head = head;
  return boundary;
}

// The latest stored time among the last kTailBytes of `earlier`.
std::optional<double> LastTimeOf(const fs::path& earlier, int64_t size) {
  int video = -1;
  const InputPointer input = OpenStored(earlier, video);
  if (!input) return std::nullopt;
  const int64_t from = std::max<int64_t>(0, size - kTailBytes);
  if (avformat_seek_file(input.get(), -1, from, from, from, AVSEEK_FLAG_BYTE) < 0)
    return std::nullopt;
  const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::optional<double> last;
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    const std::optional<double> time = StoredTime(*input, *packet);
    if (time) last = std::max(last.value_or(*time), *time);
    av_packet_unref(packet.get());
  }
  return last;
}

// The boundary between two neighbours, where the clock runs on across it.
std::optional<Boundary> BoundaryBetween(const fs::path& earlier, int64_t earlierSize,
                                        const fs::path& later) {
  const std::optional<Boundary> boundary = BoundaryAtStartOf(later);
  if (!boundary) return std::nullopt;
  const std::optional<double> last = LastTimeOf(earlier, earlierSize);
  if (!last || std::abs(boundary->time - *last) > kContinuous) return std::nullopt;
  return boundary;
}

}  // namespace

std::optional<TitleSpan> ProbeTitleSpan(const std::string& source) {
  std::error_code error;
  const fs::path path = fs::absolute(source, error);
  if (error) return std::nullopt;
  const std::optional<fs::path> previous = Neighbour(path, -1);
  const std::optional<fs::path> next = Neighbour(path, +1);
  if (!previous && !next) return std::nullopt;
  av_log_set_level(AV_LOG_QUIET);
  const auto size = static_cast<int64_t>(fs::file_size(path, error));
  if (error) return std::nullopt;
  TitleSpan span;
  std::vector<std::string> parts;
  if (previous) {
    const auto previousSize = static_cast<int64_t>(fs::file_size(*previous, error));
    if (!error) {
      if (const std::optional<Boundary> boundary = BoundaryBetween(*previous, previousSize, path)) {
        span.start = boundary->time;
        parts.push_back(FileBytesUrl(
            previous->string(), std::max<int64_t>(0, previousSize - kTailBytes), previousSize));
      }
    }
  }
  parts.push_back("file:" + path.string());
  if (next) {
    if (const std::optional<Boundary> boundary = BoundaryBetween(path, size, *next)) {
      span.end = boundary->time;
      parts.push_back(FileBytesUrl(next->string(), 0, boundary->head));
    }
  }
  if (!span.start && !span.end) return std::nullopt;
  // The byte joining separates its parts with "|".
  const std::optional<std::string> input = JoinedUrl(parts);
  if (!input) return std::nullopt;
  span.input = *input;
  return span;
}

}  // namespace converter
