#include "converter/FramePicture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "converter/FramePictureLine.h"

namespace converter {
namespace {

// Frames no other frame refers to are not decoded while their packets lie
// this far before the start: far more than any codec shows a frame after it
// is decoded, so every frame near the start is decoded and labelled as in a
// full decode.
constexpr std::int64_t kSkipBeforeStart = 1'000'000;

struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFreer {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;

Frame NewFrame() { return Frame(av_frame_alloc()); }

Input OpenInput(const std::string& path) {
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  Input input(opened);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
  return input;
}

// The input's first video stream ("-map 0:v:0"), or nullptr.
AVStream* FirstVideo(AVFormatContext& input) {
  for (unsigned i = 0; i < input.nb_streams; ++i)
    if (input.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
      return (input.streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) ? nullptr
                                                                           : input.streams[i];
  return nullptr;
}

// The seek ffmpeg makes for "-ss" before an input: to the time on the file's
// clock, a little earlier where a stream reorders frames (its decoding times
// run behind its showing times), landing at a keyframe at or before it.
void SeekAsFfmpeg(AVFormatContext& input, std::int64_t microseconds) {
  std::int64_t target = microseconds;
  if (input.start_time != AV_NOPTS_VALUE) target += input.start_time;
  if (!(input.iformat->flags & AVFMT_SEEK_TO_PTS))
    for (unsigned i = 0; i < input.nb_streams; ++i)
      if (input.streams[i]->codecpar->video_delay) {
        target -= 3 * AV_TIME_BASE / 23;
        break;
      }
  // A failed seek leaves reading at the beginning, as with ffmpeg.
  avformat_seek_file(&input, -1, INT64_MIN, target, target, 0);
}

Codec OpenDecoder(const AVStream& stream) {
  const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
  if (!decoder) return nullptr;
  Codec codec(avcodec_alloc_context3(decoder));
  if (!codec || avcodec_parameters_to_context(codec.get(), stream.codecpar) < 0) return nullptr;
  codec->pkt_timebase = stream.time_base;
  codec->framerate = stream.avg_frame_rate;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "threads", "auto", 0);
  const int opened = avcodec_open2(codec.get(), decoder, &options);
  av_dict_free(&options);
  return opened < 0 ? nullptr : std::move(codec);
}

// Decoding times as ffmpeg gives them to the decoder: a packet's own, or,
// where it has none, the previous one's advanced by a frame.
class DecodingClock {
 public:
  DecodingClock(const AVStream& stream, const AVCodecContext& codec)
      : timeBase_(stream.time_base), frameRate_(codec.framerate) {
    next_ =
        frameRate_.num ? std::llround(-codec.has_b_frames * AV_TIME_BASE / av_q2d(frameRate_)) : 0;
  }

  // Stamps `packet` and returns its decoding time in microseconds, or
  // AV_NOPTS_VALUE.
  std::int64_t Stamp(AVPacket& packet) {
    if (packet.dts != AV_NOPTS_VALUE) next_ = av_rescale_q(packet.dts, timeBase_, AV_TIME_BASE_Q);
    const std::int64_t current = next_;
    packet.dts = current == AV_NOPTS_VALUE ? AV_NOPTS_VALUE
                                           : av_rescale_q(current, AV_TIME_BASE_Q, timeBase_);
    std::int64_t duration = 0;
    if (packet.duration)
      duration = av_rescale_q(packet.duration, timeBase_, AV_TIME_BASE_Q);
    else if (frameRate_.num && frameRate_.den)
      duration = static_cast<std::int64_t>(AV_TIME_BASE) * frameRate_.den / frameRate_.num;
    next_ = current != AV_NOPTS_VALUE && duration ? current + duration : AV_NOPTS_VALUE;
    return current;
  }

 private:
  AVRational timeBase_;
  AVRational frameRate_;
  std::int64_t next_;
};

// Decodes the first video stream from where reading stands and returns the
// first frame whose time is at or after `startMicroseconds` (raw clock), as
// ffmpeg's output start picks it after the deinterlacer, which counts time
// in halves of the stream's time base; nullptr when there is none.
Frame FirstFrameFrom(AVFormatContext& input, AVStream& video, AVCodecContext& decoder,
                     std::int64_t startMicroseconds) {
  for (unsigned i = 0; i < input.nb_streams; ++i)
    if (input.streams[i] != &video) input.streams[i]->discard = AVDISCARD_ALL;
  const AVRational filterTimeBase = av_mul_q(video.time_base, AVRational{1, 2});
  const std::int64_t startStamp = av_rescale_q(startMicroseconds, AV_TIME_BASE_Q, filterTimeBase);
  DecodingClock clock(video, decoder);
  const Packet packet(av_packet_alloc());
  Frame frame = NewFrame();
  const auto receive = [&]() -> bool {
    while (avcodec_receive_frame(&decoder, frame.get()) >= 0) {
      const std::int64_t stamp = frame->best_effort_timestamp;
      if (stamp != AV_NOPTS_VALUE && stamp * 2 >= startStamp) return true;
      av_frame_unref(frame.get());
    }
    return false;
  };
  while (av_read_frame(&input, packet.get()) >= 0) {
    if (packet->stream_index != video.index) {
      av_packet_unref(packet.get());
      continue;
    }
    const std::int64_t decoded = clock.Stamp(*packet);
    if (packet->size == 0) {
      av_packet_unref(packet.get());
      continue;
    }
    decoder.skip_frame = decoded != AV_NOPTS_VALUE && decoded < startMicroseconds - kSkipBeforeStart
                             ? AVDISCARD_NONREF
                             : AVDISCARD_DEFAULT;
    // A packet the decoder refuses is passed over, as ffmpeg does.
    avcodec_send_packet(&decoder, packet.get());
    av_packet_unref(packet.get());
    if (receive()) return frame;
  }
  avcodec_send_packet(&decoder, nullptr);
  return receive() ? std::move(frame) : nullptr;
}

// The JPEG layouts ffmpeg's picture encoder takes, and the one ffmpeg picks
// for a decoded layout: the closest, which keeps the chroma resolution.
AVPixelFormat JpegLayoutFor(AVPixelFormat decoded) {
  constexpr std::array kJpegLayouts = {AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUVJ422P,
                                       AV_PIX_FMT_YUVJ444P};
  AVPixelFormat best = AV_PIX_FMT_NONE;
  for (const AVPixelFormat layout : kJpegLayouts)
    best = av_find_best_pix_fmt_of_2(best, layout, decoded, 0, nullptr);
  return best;
}

// Decoded layouts this path takes: those the deinterlacer passes unchanged
// and the scaler converts in one step. Others go to ffmpeg.
bool IsPlainLayout(int format) {
  constexpr std::array kLayouts = {AV_PIX_FMT_YUV420P,  AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV422P,
                                   AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV444P,  AV_PIX_FMT_YUVJ444P};
  for (const AVPixelFormat layout : kLayouts)
    if (format == layout) return true;
  return false;
}

// The frame at the shape it is shown at ("scale=round(iw*sar):ih,setsar=1")
// in the encoder's layout, scaled as ffmpeg's filters scale (bicubic); the
// frame itself where nothing changes.
Frame ToDisplayShape(Frame frame, AVRational streamAspect) {
  const AVRational aspect = streamAspect.num ? streamAspect : frame->sample_aspect_ratio;
  const double widthScale = aspect.num && aspect.den ? av_q2d(aspect) : 1.0;
  const int rounded = static_cast<int>(std::round(frame->width * widthScale));
  const int width = rounded == 0 ? frame->width : rounded;
  const auto source = static_cast<AVPixelFormat>(frame->format);
  const AVPixelFormat layout = JpegLayoutFor(source);
  if (width < 0 || layout == AV_PIX_FMT_NONE) return nullptr;
  if (width == frame->width && layout == source) return frame;
  const std::unique_ptr<SwsContext, ScalerFreer> scaler(
      sws_getContext(frame->width, frame->height, source, width, frame->height, layout, SWS_BICUBIC,
                     nullptr, nullptr, nullptr));
  Frame shaped = NewFrame();
  if (!scaler || !shaped) return nullptr;
  shaped->format = layout;
  shaped->width = width;
  shaped->height = frame->height;
  if (av_frame_get_buffer(shaped.get(), 0) < 0) return nullptr;
  sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, shaped->data,
            shaped->linesize);
  return shaped;
}

// The JPEG of `picture` with ffmpeg's settings for "-vcodec mjpeg": its
// default rate control at the stream's frame rate, or the fixed quantiser
// the line asks for.
Packet EncodeJpeg(const AVFrame& picture, AVRational frameRate, std::optional<double> quality) {
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (!encoder) return nullptr;
  const Codec codec(avcodec_alloc_context3(encoder));
  if (!codec) return nullptr;
  codec->width = picture.width;
  codec->height = picture.height;
  codec->pix_fmt = static_cast<AVPixelFormat>(picture.format);
  codec->sample_aspect_ratio = AVRational{1, 1};
  codec->color_range = AVCOL_RANGE_JPEG;
  codec->framerate = frameRate.num && frameRate.den ? frameRate : AVRational{25, 1};
  codec->time_base = av_inv_q(codec->framerate);
  if (quality) {
    codec->flags |= AV_CODEC_FLAG_QSCALE;
    codec->global_quality = static_cast<int>(FF_QP2LAMBDA * *quality);
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "threads", "auto", 0);
  const int opened = avcodec_open2(codec.get(), encoder, &options);
  av_dict_free(&options);
  if (opened < 0) return nullptr;

  const Frame frame = NewFrame();
  if (!frame || av_frame_ref(frame.get(), &picture) < 0) return nullptr;
  frame->pts = 0;
  frame->pict_type = AV_PICTURE_TYPE_NONE;
  frame->quality = codec->global_quality;
  frame->sample_aspect_ratio = AVRational{1, 1};
  frame->color_range = AVCOL_RANGE_JPEG;
  Packet packet(av_packet_alloc());
  if (!packet || avcodec_send_frame(codec.get(), frame.get()) < 0 ||
      avcodec_send_frame(codec.get(), nullptr) < 0 ||
      avcodec_receive_packet(codec.get(), packet.get()) < 0)
    return nullptr;
  return packet;
}

// Writes `bytes` to a new file beside `path` and gives it that name when
// every byte is on disk; false (with nothing under `path` from this write)
// when any step fails.
bool WriteWhole(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  std::string temporary = path + ".partXXXXXX";
  const int file = ::mkstemp(temporary.data());
  if (file < 0) return false;
  // Permissions as a plain create gives them.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool written = ::fchmod(file, 0666 & ~mask) == 0;
  for (std::size_t done = 0; written && done < size;) {
    const ssize_t wrote = ::write(file, bytes + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    written = wrote > 0;
    if (written) done += static_cast<std::size_t>(wrote);
  }
  written = ::close(file) == 0 && written;
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  const int error = errno;
  ::unlink(temporary.c_str());
  errno = error;
  return false;
}

}  // namespace

std::optional<int> WriteFramePicture(const std::vector<std::string>& arguments) {
  const std::optional<FramePictureLine> line = ReadFramePictureLine(arguments);
  if (!line) return std::nullopt;
  av_log_set_level(AV_LOG_QUIET);
  const Input input = OpenInput(line->source);
  AVStream* video = input ? FirstVideo(*input) : nullptr;
  if (!video) return std::nullopt;
  if (line->seekMicroseconds) SeekAsFfmpeg(*input, *line->seekMicroseconds);
  const Codec decoder = OpenDecoder(*video);
  if (!decoder) return std::nullopt;
  Frame frame = FirstFrameFrom(*input, *video, *decoder, line->startMicroseconds);
  // An interlaced frame would go through the deinterlacer.
  if (!frame || frame->interlaced_frame || !IsPlainLayout(frame->format)) return std::nullopt;
  const Frame shaped = ToDisplayShape(std::move(frame), video->sample_aspect_ratio);
  if (!shaped) return std::nullopt;
  const Packet jpeg =
      EncodeJpeg(*shaped, av_guess_frame_rate(input.get(), video, nullptr), line->quality);
  if (!jpeg) return std::nullopt;
  if (!WriteWhole(line->output, jpeg->data, static_cast<std::size_t>(jpeg->size))) {
    std::fprintf(stderr, "lib/ffmpeg: cannot write %s: %s\n", line->output.c_str(),
                 std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace converter
