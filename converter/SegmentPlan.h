#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "converter/EncoderClock.h"
#include "converter/FrameRate.h"

namespace converter {

// A conversion spread over the cores: the picture is cut into time segments
// that are encoded side by side as MPEG-1 video elementary streams and joined
// at their sequence headers; the sound is encoded once, in one pass, so that
// it has no seam; a last run multiplexes both into the output by copying.
//
// The line as the front hands it to ffmpeg, read for such a conversion.
struct SegmentableLine {
  std::string source;
  // The source's format where the line names it ("-f mpeg" before "-i").
  std::string sourceFormat;
  std::string output;
  // The output's options for the picture (its filter chain apart) and the
  // sound, as the line gives them.
  std::string videoFilters;
  std::vector<std::string> videoOptions;
  std::vector<std::string> audioOptions;
  // The sound converted ("0:a:0", or a stream by its id, "0:i:0x80"); empty
  // for none.
  std::string soundMap = "0:a:0";
  // The output frame rate ("-r"), which the joined stream is read at; empty
  // where the line keeps the source's.
  std::string frameRate;
  // Where the line cuts its source, as the front writes a cut (see
  // ArgumentRewrite.h), in seconds on the source's raw time stamps: decoding
  // begins at `seek` (0: at the beginning), and the output holds `length`
  // seconds from `start`, its clock counting from there.
  struct Cut {
    double seek = 0;
    double start = 0;
    double length = 0;
  };
  // None: the whole input.
  std::optional<Cut> cut;
  // Where the line keeps the source's raw time stamps ("-copyts") and trims
  // its picture at the end of its filters ("trim=start=S:end=E", as the front
  // writes it for one of the files a DVD title is split over), in seconds on
  // those time stamps; the trim is not among `videoFilters`, and the sound's
  // filters trim the sound alike.
  struct Trim {
    std::optional<double> start;
    std::optional<double> end;
    // How much earlier the line hands picture and sound to the encoders
    // (EncoderClock.h); its picture's move is not among `videoFilters`
    // either, while its sound's move stays in the sound's filters.
    std::optional<EncoderClock> encoderClock;
  };
  std::optional<Trim> trim;
};

// The rewritten line when it is one the segments give exactly: one input, one
// MPEG-1 program stream with MPEG-1 video out at a fixed frame rate (the
// line's or the source's), overwriting, the whole input, a cut of it with
// both its start and its length, or its raw time stamps kept and its picture
// trimmed last (no frame count), the first picture and at most one sound, and
// only options whose meaning is known to hold per segment. nullopt keeps the
// line single-process.
std::optional<SegmentableLine> ReadSegmentableLine(const std::vector<std::string>& arguments);

// One segment of the picture: decoding begins at `seek` (0: at the
// beginning), and the segment holds the frames shown from `start` up to
// `end` (none: to the end), on the source's own clock (0 at its start time).
struct Segment {
  double seek = 0;
  std::optional<double> start;
  std::optional<double> end;
};

// The clocks of a source, on its raw time stamps: the file's start, from
// which segments are counted, and the start of the single run's clock (the
// file's start time, a cut's start, or 0 where the line keeps the raw time
// stamps).
struct SourceClock {
  double fileStart = 0;
  double runStart = 0;
};

// ffmpeg's arguments for the runs of a segmented conversion. `output` is
// where the run writes and the inputs are where it reads (file names or
// "pipe:N"). A segment keeps the source's raw time stamps to cut, then puts
// its frames on the single run's clock (the output's start, "-ss", taken off
// by the encoder), less a whole number of output frames
// that brings its first frame near zero: it converts them to the frame rate
// exactly as the single run does (only the distance to the frame slots
// counts), and its encoder, which spends bits by the time stamp as if the
// stream began at zero, spends them at the line's bit rate from its start.
std::vector<std::string> VideoSegmentArguments(const SegmentableLine& line, const Segment& segment,
                                               const SourceClock& clock, const std::string& output);
// The sound, cut as the line cuts it and written with its time stamps moved
// `offset` seconds later than on the line's output clock so that the container keeps those before
// zero.
std::vector<std::string> SoundArguments(const SegmentableLine& line, double offset,
                                        const std::string& output);
// The joined picture and the sound copied into the output, each moved later
// by its offset in seconds from the start of its file, and at most `frames`
// frames of the picture (none: all). The raw picture carries no time
// stamps: each frame is stamped one frame apart and shown a frame after it
// is decoded, as its encoder gives it.
std::vector<std::string> MultiplexArguments(const SegmentableLine& line,
                                            const std::vector<std::string>& videoParts,
                                            double videoOffset,
                                            const std::optional<std::string>& sound,
                                            double soundOffset,
                                            const std::optional<long long>& frames);

// The time points at which `seconds` of source are split into `count` parts
// of equal length (count - 1 of them).
std::vector<double> SplitPoints(double seconds, int count);

}  // namespace converter
