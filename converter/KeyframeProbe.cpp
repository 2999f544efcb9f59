#include "converter/KeyframeProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <memory>

namespace converter {
namespace {

// The first look reaches this far back before the start; each further look
// twice as far.
constexpr double kFirstWindow = 2.0;

struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// The last keyframe at or before `start` among the video packets from a seek
// to `from` on; nullopt when there is none.
std::optional<double> ScanFrom(AVFormatContext* input, int video, double origin, double from,
                               double start) {
  const auto stamp = static_cast<int64_t>((origin + std::max(from, 0.0)) * AV_TIME_BASE);
  if (avformat_seek_file(input, -1, INT64_MIN, stamp, stamp, 0) < 0) return std::nullopt;
  const AVRational base = input->streams[video]->time_base;
  const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::optional<double> found;
  while (av_read_frame(input, packet.get()) >= 0) {
    const bool isVideo = packet->stream_index == video;
    const int64_t pts = packet->pts;
    const int64_t dts = packet->dts;
    const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(packet.get());
    if (!isVideo) continue;
    const int64_t order = dts != AV_NOPTS_VALUE ? dts : pts;
    // Decoding order has passed the start: no later packet is shown at or
    // before it.
    if (order != AV_NOPTS_VALUE && av_q2d(base) * order - origin > start) break;
    const int64_t shown = pts != AV_NOPTS_VALUE ? pts : dts;
    if (!key || shown == AV_NOPTS_VALUE) continue;
    const double time = av_q2d(base) * shown - origin;
    if (time <= start) found = std::max(found.value_or(time), time);
  }
  return found;
}

}  // namespace

std::optional<double> LastKeyframeAtOrBefore(const std::string& source, double start) {
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, source.c_str(), nullptr, nullptr) < 0) return std::nullopt;
  const std::unique_ptr<AVFormatContext, InputCloser> input(opened);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return std::nullopt;
  const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (video < 0) return std::nullopt;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    if (static_cast<int>(i) != video) input->streams[i]->discard = AVDISCARD_ALL;
  }
  const double origin = input->start_time == AV_NOPTS_VALUE
                            ? 0.0
                            : static_cast<double>(input->start_time) / AV_TIME_BASE;

  for (double window = kFirstWindow;; window *= 2) {
    const double from = start - window;
    if (const std::optional<double> keyframe = ScanFrom(input.get(), video, origin, from, start))
      return keyframe;
    if (from <= 0) return std::nullopt;
  }
}

}  // namespace converter
