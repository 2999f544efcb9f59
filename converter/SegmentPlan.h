#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/EncoderClock.h"
#include "converter/FrameRate.h"

namespace converter {

// A conversion spread over the cores: the picture is cut into time segments
// that are encoded side by side and joined; the sound is encoded once, in one
// pass, so that it has no seam; a last run multiplexes both into the output
// by copying.
//
// What differs between the kinds of output a segmented line may write: how
// its parts are kept and joined, and where its sound waits for the last run.
struct OutputKind {
  // The picture's encoder and the output's format, as the line names them.
  std::string_view codec;
  std::string_view format;
  // The format each part of the picture is written in. The encoder's own
  // elementary stream carries no time stamps: its parts are joined byte for
  // byte and stamped one frame apart. A container keeps each frame's time
  // stamp and makes the encoder meet the frame rate as the output's format
  // makes the single run meet it (doubling frames to fill every slot, or
  // only dropping them); its parts are joined by ffmpeg's concat demuxer.
  std::string_view partFormat;
  // The part format's option that sets the clock in which it writes the
  // time before a part's first frame (MP4's edit list counts thousandths
  // of a second by default); the front sets it to count whole frames, so
  // that every part's frames keep their exact time stamps. Empty for none.
  std::string_view partStartClockOption;
  // The format ffmpeg reads the joined elementary stream in; empty where the
  // parts are in a container.
  std::string_view elementaryReader;
  bool ElementaryParts() const { return !elementaryReader.empty(); }
  // The sound's format, and how much later than its own time stamps the
  // sound is written there so that the format keeps those before zero (a
  // sound encoder starts early by its priming samples); 0 where the format
  // keeps them itself, with the true length of the last packet.
  std::string_view soundFormat;
  double soundOffset = 0;
};

// The kind of output that the encoder `codec` in the format `format` writes;
// null where it is none that may be split.
const OutputKind* FindOutputKind(std::string_view codec, std::string_view format);

// The line as the front hands it to ffmpeg, read for such a conversion.
struct SegmentableLine {
  // What the line writes; never null in a line read by ReadSegmentableLine.
  const OutputKind* kind = nullptr;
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
// output of a kind in the table of OutputKind (MPEG-1 video in an MPEG
// program stream, MPEG-4 Visual in MP4, Sorenson H.263 in FLV) at a fixed
// frame rate (the line's or the source's), overwriting, the whole input, a
// cut of it with both its start and its length, or its raw time stamps kept
// and its picture trimmed last (no frame count), the first picture and at
// most one sound, and only options whose meaning is known to hold per
// segment. nullopt keeps the line single-process.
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
// The sound, cut as the line cuts it and written in its kind's sound format,
// its time stamps moved the kind's sound offset later than on the line's
// output clock.
std::vector<std::string> SoundArguments(const SegmentableLine& line, const std::string& output);
// The joined picture and the sound copied into the output, each moved later
// by its offset in seconds from the start of its file, and at most `frames`
// frames of the picture (none: all). `videoParts` holds the file of each of
// `segments`, in order. Parts in the encoder's elementary stream carry no
// time stamps: each frame is stamped one frame apart and shown a frame after
// it is decoded, as its encoder gives it. Parts in a container keep their
// frames' time stamps, each part on its own clock, which starts where its
// segment's whole frames (see VideoSegmentArguments) put it on the joined
// picture's.
std::vector<std::string> MultiplexArguments(
    const SegmentableLine& line, const std::vector<Segment>& segments, const SourceClock& clock,
    const std::vector<std::string>& videoParts, double videoOffset,
    const std::optional<std::string>& sound, double soundOffset,
    const std::optional<long long>& frames);

// The time points at which `seconds` of source are split into `count` parts
// of equal length (count - 1 of them).
std::vector<double> SplitPoints(double seconds, int count);

}  // namespace converter
