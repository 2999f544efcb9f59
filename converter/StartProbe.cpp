#include "converter/StartProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace converter {
namespace {

// The first look reaches this far back before the start; each further look
// twice as far.
constexpr double kFirstWindow = 2.0;
// Packets are read this far past the start: every frame shown within a frame
// after the start has been decoded by then.
constexpr double kLookAhead = 1.0;
// No frame is shown later than this after it is decoded: five frames at 25
// frames a second, more than the B-frames that MPEG-2 and MPEG-4 encoders put
// between two pictures they refer to (at most three in practice). A keyframe
// whose packet carries no presentation time is taken to be shown this late,
// so that it is only chosen when it surely comes at or before the start.
constexpr double kLongestReorder = 0.2;
// A time within this of the start counts as the start.
constexpr double kSameTime = 1e-6;

struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// A video packet's times on the source's clock, and where it lies in the
// file (-1 when the container does not say).
struct Packet {
  std::optional<double> shown;
  std::optional<double> decoded;
  bool key = false;
  int64_t position = -1;
};

class Source {
 public:
  bool Open(const std::string& path) {
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return false;
    input_.reset(opened);
    if (avformat_find_stream_info(input_.get(), nullptr) < 0) return false;
    video_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video_ < 0) return false;
    for (unsigned i = 0; i < input_->nb_streams; ++i)
      if (static_cast<int>(i) != video_) input_->streams[i]->discard = AVDISCARD_ALL;
    if (input_->start_time != AV_NOPTS_VALUE)
      origin_ = static_cast<double>(input_->start_time) / AV_TIME_BASE;
    const AVRational rate = av_guess_frame_rate(input_.get(), input_->streams[video_], nullptr);
    if (rate.num > 0 && rate.den > 0) frameRate_ = av_q2d(rate);
    reorderedFrames_ = input_->streams[video_]->codecpar->video_delay;
    decodingOrderOnly_ = std::string_view(input_->iformat->name) == "avi";
    return true;
  }

  // Whether the seek ffmpeg makes for "-ss seconds" before the input lands
  // where decoding begins at `keyframe` or at a keyframe before it. Compared
  // by place in the file where the container tells it: after a seek into an
  // MPEG program stream the packets' time stamps are not always those they
  // have when read from the beginning, nor their places known.
  bool SeekLandsBefore(double seconds, const Packet& keyframe) {
    const int64_t start = input_->start_time == AV_NOPTS_VALUE ? 0 : input_->start_time;
    const int64_t target = start + std::llround(seconds * AV_TIME_BASE);
    if (avformat_seek_file(input_.get(), -1, INT64_MIN, target, target, 0) < 0) return false;
    const double tick = av_q2d(input_->streams[video_]->time_base);
    const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    while (av_read_frame(input_.get(), packet.get()) >= 0) {
      const bool isKeyframe = packet->stream_index == video_ && (packet->flags & AV_PKT_FLAG_KEY);
      const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
      const int64_t position = packet->pos;
      av_packet_unref(packet.get());
      if (!isKeyframe) continue;
      if (position >= 0 && keyframe.position >= 0) return position <= keyframe.position;
      // Else by time: a keyframe read after a seek may carry its showing
      // time as its decoding time, but no later keyframe comes before it.
      const std::optional<double> latest = keyframe.shown ? keyframe.shown : keyframe.decoded;
      return stamp != AV_NOPTS_VALUE && latest &&
             tick * static_cast<double>(stamp) - origin_ <= *latest + kSameTime;
    }
    return false;
  }

  double Origin() const { return origin_; }
  std::optional<double> FrameRate() const { return frameRate_; }
  // How many frames the decoder holds back to put them in showing order.
  int ReorderedFrames() const { return reorderedFrames_; }
  // Whether the container stores decoding times alone (AVI): a presentation
  // time that a packet carries was guessed by the parser, for the frames it
  // knows to be shown at once.
  bool DecodingOrderOnly() const { return decodingOrderOnly_; }

  // The video packets from a seek to `from` until decoding passes `until`;
  // nullopt when the seek fails.
  std::optional<std::vector<Packet>> Read(double from, double until) {
    const auto target = static_cast<int64_t>((origin_ + std::max(from, 0.0)) * AV_TIME_BASE);
    if (avformat_seek_file(input_.get(), -1, INT64_MIN, target, target, 0) < 0) return std::nullopt;
    const double tick = av_q2d(input_->streams[video_]->time_base);
    const auto toSeconds = [&](int64_t stamp) -> std::optional<double> {
      if (stamp == AV_NOPTS_VALUE) return std::nullopt;
      return tick * static_cast<double>(stamp) - origin_;
    };
    const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::vector<Packet> packets;
    while (av_read_frame(input_.get(), packet.get()) >= 0) {
      const bool isVideo = packet->stream_index == video_;
      const Packet read{toSeconds(packet->pts), toSeconds(packet->dts),
                        (packet->flags & AV_PKT_FLAG_KEY) != 0, packet->pos};
      av_packet_unref(packet.get());
      if (!isVideo) continue;
      packets.push_back(read);
      const std::optional<double> order = read.decoded ? read.decoded : read.shown;
      if (order && *order > until) break;
    }
    return packets;
  }

 private:
  std::unique_ptr<AVFormatContext, InputCloser> input_;
  int video_ = -1;
  double origin_ = 0;
  std::optional<double> frameRate_;
  int reorderedFrames_ = 0;
  bool decodingOrderOnly_ = false;
};

// The keyframe among `packets` shown last at or before `start`.
std::optional<Packet> LastKeyframe(const std::vector<Packet>& packets, double start) {
  std::optional<Packet> found;
  std::optional<double> foundShown;
  for (const Packet& packet : packets) {
    if (!packet.key) continue;
    const std::optional<double> shown =
        packet.shown
            ? packet.shown
            : (packet.decoded ? std::optional(*packet.decoded + kLongestReorder) : std::nullopt);
    if (shown && *shown <= start + kSameTime && (!foundShown || *shown >= *foundShown)) {
      found = packet;
      foundShown = shown;
    }
  }
  return found;
}

// The first time a frame among `packets` is shown at or after `start`. Where
// packets near the start carry no presentation time (MPEG program streams
// stamp only the first frame of each packet), the frames are taken to follow
// the frame rate from the stamped frame nearest to the start.
double FirstFrame(const std::vector<Packet>& packets, double start,
                  std::optional<double> frameRate) {
  std::optional<double> stamped;
  std::optional<double> anchor;
  bool unstampedNearStart = false;
  for (const Packet& packet : packets) {
    if (!packet.shown) {
      unstampedNearStart |= packet.decoded && *packet.decoded >= start - kLongestReorder;
      continue;
    }
    const double shown = *packet.shown;
    if (shown >= start - kSameTime) stamped = std::min(stamped.value_or(shown), shown);
    if (!anchor || std::abs(shown - start) < std::abs(*anchor - start)) anchor = shown;
  }
  if (unstampedNearStart && anchor && frameRate) {
    const double frames = std::ceil((start - kSameTime - *anchor) * *frameRate);
    const double onRate = *anchor + frames / *frameRate;
    return std::min(stamped.value_or(onRate), onRate);
  }
  return stamped.value_or(start);
}

// Frames in AVI carry no presentation time when the codec reorders them
// (B-frames): frame n is shown n frame durations after the first, so the
// decoding times are the clock. MPEG-4 Visual (XviD, DivX) parsers stamp the B-frames
// alone, with their decoding times, which changes nothing of that. ffmpeg labels them with the
// decoding time of the packet that made the decoder give them out, which lags by the frames it
// holds back from the beginning on, but by fewer after a seek: such a source is decoded from the
// beginning and its start moved by that lag.
struct UnstampedClock {
  bool applies = false;
  double lag = 0;
};

UnstampedClock ClockOfUnstamped(std::vector<Packet>& packets, const Source& source) {
  const bool stamped =
      !source.DecodingOrderOnly() &&
      std::any_of(packets.begin(), packets.end(), [](const Packet& p) { return p.shown; });
  if (stamped || packets.empty()) return {};
  for (Packet& packet : packets) packet.shown = packet.decoded;
  if (source.ReorderedFrames() == 0 || !source.FrameRate()) return {};
  return {true, source.ReorderedFrames() / *source.FrameRate()};
}

}  // namespace

std::optional<StartPoint> ProbeStart(const std::string& path, double start) {
  av_log_set_level(AV_LOG_QUIET);
  Source source;
  if (!source.Open(path)) return std::nullopt;
  StartPoint point{.origin = source.Origin()};
  for (double window = kFirstWindow;; window *= 2) {
    const double from = start - window;
    std::optional<std::vector<Packet>> packets = source.Read(from, start + kLookAhead);
    if (!packets) return std::nullopt;
    const UnstampedClock unstamped = ClockOfUnstamped(*packets, source);
    if (window == kFirstWindow)
      point.firstFrame = FirstFrame(*packets, start, source.FrameRate()) + unstamped.lag;
    if (unstamped.applies) return point;  // decoding begins at the beginning
    if (const std::optional<Packet> keyframe = LastKeyframe(*packets, start)) {
      const double decoded = keyframe->decoded.value_or(keyframe->shown.value_or(0));
      for (const double margin : {0.0, kSeekMargin}) {
        const double seek = std::floor((decoded - margin) * 1e6) / 1e6;
        if (seek <= 0) break;
        if (source.SeekLandsBefore(seek, *keyframe)) {
          point.seek = seek;
          break;
        }
      }
      return point;
    }
    if (from <= 0) return point;  // decoding begins at the beginning
  }
}

}  // namespace converter
