/*
 * Finds the numbered parts behind a joint file and describes each one from its packets alone.
 * ProbeJointParts checks the name, PartPaths confirms that the joint is 0.mpg, 1.mpg and so on
 * laid end to end, and ReadPart opens each part with libavformat to take its size, pixel shape,
 * rate, sound and frame count. A failure at any step, for any part, makes the whole result
 * nullopt, so callers get either every part or none.
 */
#include "converter/JointPartsProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace converter {
namespace {

// Bytes compared at the start of each part: more than one MPEG pack, with
// its clock reference, which differs from file to file.
constexpr std::size_t kComparedBytes = 4096;

// Deleters for unique_ptr, so that each early return in ReadPart still closes the input and frees
// the packet.
struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Reads up to `count` bytes at `at`; near the end of the file the result is shorter, cut to what
// was actually read.
std::string Bytes(std::ifstream& file, std::uintmax_t at, std::size_t count) {
  std::string bytes(count, '\0');
  file.seekg(static_cast<std::streamoff>(at));
  file.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

// The numbered files whose bytes make up `joint`, in order.
std::optional<std::vector<std::string>> PartPaths(const std::filesystem::path& joint) {
  std::error_code error;
  const std::uintmax_t jointSize = std::filesystem::file_size(joint, error);
  if (error || jointSize == 0) return std::nullopt;
  std::ifstream joined(joint, std::ios::binary);
  std::vector<std::string> paths;
  std::uintmax_t offset = 0;
  // Part k must be named "k.mpg"; the offset moves on by each part's size. With a 300-byte joint
  // and parts of 100 and 200 bytes, the offset goes 0, 100, 300 and stops. A missing or empty next
  // file ends with nullopt.
  while (offset < jointSize) {
    const std::filesystem::path part =
        joint.parent_path() / (std::to_string(paths.size()) + ".mpg");
    const std::uintmax_t size = std::filesystem::file_size(part, error);
    if (error || size == 0) return std::nullopt;
    std::ifstream read(part, std::ios::binary);
    const std::size_t compared =
        static_cast<std::size_t>(std::min<std::uintmax_t>(size, kComparedBytes));
    // Only the first min(size, 4096) bytes of each part are compared, against the joint at the
    // part's offset.
    if (Bytes(read, 0, compared) != Bytes(joined, offset, compared)) return std::nullopt;
    paths.push_back(part.string());
    offset += size;
  }
  // Parts that run past the joint's end, such as 100 and 250 bytes against 300, leave the offset
  // unequal and fail here.
  if (offset != jointSize) return std::nullopt;
  return paths;
}

std::optional<JointPart> ReadPart(const std::string& path) {
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
  const std::unique_ptr<AVFormatContext, InputCloser> input(opened);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return std::nullopt;
  const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) return std::nullopt;
  const int audio = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  const AVStream* stream = input->streams[video];
  JointPart part{
      .path = path, .width = stream->codecpar->width, .height = stream->codecpar->height};
  const AVRational sar = av_guess_sample_aspect_ratio(input.get(), input->streams[video], nullptr);
  if (sar.num > 0 && sar.den > 0) {
    part.sarNum = sar.num;
    part.sarDen = sar.den;
  }
  const AVRational rate = av_guess_frame_rate(input.get(), input->streams[video], nullptr);
  if (rate.num <= 0 || rate.den <= 0) return std::nullopt;
  part.rateNum = rate.num;
  part.rateDen = rate.den;
  if (audio >= 0) {
    part.hasAudio = true;
    part.sampleRate = input->streams[audio]->codecpar->sample_rate;
  }
  // With the other streams discarded, av_read_frame yields only video packets, so the count below
  // counts only the picture.
  for (unsigned i = 0; i < input->nb_streams; ++i)
    if (static_cast<int>(i) != video) input->streams[i]->discard = AVDISCARD_ALL;

  // The first frame is the one shown first; every packet is one frame.
  std::optional<std::int64_t> firstShown;
  const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == video) {
      ++part.frames;
      // Presentation order can differ from decoding order, so the earliest time comes from a
      // minimum over all packets, not from the first packet.
      const std::int64_t shown = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      if (shown != AV_NOPTS_VALUE) firstShown = std::min(firstShown.value_or(shown), shown);
    }
    av_packet_unref(packet.get());
  }
  if (part.frames == 0 || !firstShown) return std::nullopt;
  // On ffmpeg's clock for the file, which starts at the file's start time.
  const std::int64_t fileStart = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
  // Moves to microseconds, the unit of start_time. With a start of 1.0 s and a first frame at 1.2
  // s, firstFrameTicks is 200000 at a clockRate of 1000000. A frame before the start is clamped to
  // 0.
  const std::int64_t shownUs = av_rescale_q(*firstShown, stream->time_base, AV_TIME_BASE_Q);
  part.clockRate = AV_TIME_BASE;
  part.firstFrameTicks = std::max<std::int64_t>(0, shownUs - fileStart);
  return part;
}

}  // namespace

std::optional<std::vector<JointPart>> ProbeJointParts(const std::string& joint) {
  const std::filesystem::path path(joint);
  if (path.filename() != "joint.mpg") return std::nullopt;
  // Silences libavformat's logging while the files are probed.
  av_log_set_level(AV_LOG_QUIET);
  const std::optional<std::vector<std::string>> paths = PartPaths(path);
  if (!paths) return std::nullopt;
  std::vector<JointPart> parts;
  for (const std::string& part : *paths) {
    std::optional<JointPart> read = ReadPart(part);
    if (!read) return std::nullopt;
    parts.push_back(std::move(*read));
  }
  return parts;
}

}  // namespace converter
