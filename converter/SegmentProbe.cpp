#include "converter/SegmentProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace converter {
namespace {

struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// The container opened, its streams known only as far as its header tells.
Input OpenContainer(const std::string& path) {
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  return Input(opened);
}

// The container opened with what its first packets tell of its streams.
Input Open(const std::string& path) {
  Input input = OpenContainer(path);
  if (!input || avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
  return input;
}

}  // namespace

std::optional<SourceLength> ProbeSourceLength(const std::string& source,
                                              const std::string& soundMap) {
  const Input input = Open(source);
  if (!input || input->duration == AV_NOPTS_VALUE || input->start_time == AV_NOPTS_VALUE)
    return std::nullopt;
  const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) return std::nullopt;
  const AVRational rate = av_guess_frame_rate(input.get(), input->streams[video], nullptr);
  if (rate.num <= 0 || rate.den <= 0) return std::nullopt;
  SourceLength length{static_cast<double>(input->duration) / AV_TIME_BASE,
                      static_cast<double>(input->start_time) / AV_TIME_BASE, std::nullopt,
                      std::to_string(rate.num) + "/" + std::to_string(rate.den)};
  const std::optional<long> soundId =
      soundMap.starts_with("0:i:") ? std::optional(std::strtol(soundMap.c_str() + 4, nullptr, 0))
                                   : std::nullopt;
  for (unsigned i = 0; i < input->nb_streams && !soundMap.empty(); ++i) {
    const AVStream* stream = input->streams[i];
    if (soundId ? stream->id != *soundId : stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
      continue;
    if (stream->start_time != AV_NOPTS_VALUE)
      length.soundStart = av_q2d(stream->time_base) * static_cast<double>(stream->start_time);
    break;
  }
  return length;
}

bool HasSteadyClock(const std::string& source) {
  // Steps beyond these are no frame's own: a clock reset or a gap.
  constexpr double kLargestStepBack = 0.5;
  constexpr double kLargestLeap = 5.0;
  // The packets as the container stores them, with the times it gives them:
  // no parser splits the picture into frames, which would cost more than the
  // whole read, and the sound is skipped unread.
  const Input input = OpenContainer(source);
  if (!input) return false;
  input->flags |= AVFMT_FLAG_NOPARSE;
  AVPacket* packet = av_packet_alloc();
  std::optional<int> video;
  std::optional<double> last;
  bool steady = true;
  while (steady && av_read_frame(input.get(), packet) >= 0) {
    AVStream* stream = input->streams[packet->stream_index];
    if (!video && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) video = stream->index;
    const std::int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (packet->stream_index == video && stamp != AV_NOPTS_VALUE) {
      // A frame stored before those shown ahead of it carries the time it is
      // shown: a step back of a few frames.
      const double time = av_q2d(stream->time_base) * static_cast<double>(stamp);
      steady = !last || (time > *last - kLargestStepBack && time < *last + kLargestLeap);
      last = time;
    } else if (packet->stream_index != video) {
      stream->discard = AVDISCARD_ALL;
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return steady && video;
}

std::optional<double> ProbeStartTime(const std::string& path) {
  const Input input = Open(path);
  if (!input || input->start_time == AV_NOPTS_VALUE) return std::nullopt;
  return static_cast<double>(input->start_time) / AV_TIME_BASE;
}

}  // namespace converter
