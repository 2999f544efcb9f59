#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "converter/StartPoint.h"
#include "converter/TitleSpan.h"

namespace converter {

// Seconds before the first frame at which the output starts: far less than
// half a frame, far more than the rounding of time stamps.
inline constexpr double kBeforeFirstFrame = 0.0005;

// (source path, start in seconds) -> the start point, or nullopt when it is
// not known.
using StartLookup = std::function<std::optional<StartPoint>(const std::string&, double)>;

// source path -> its span where it is one of the files a DVD title is split
// over, or nullopt.
using TitleSpanLookup = std::function<std::optional<TitleSpan>(const std::string&)>;

// Rewrites a converter command line written for the older converter that the
// programs' command lines assume into today's ffmpeg arguments, keeping its
// old meaning (arguments without the program name; bytes pass unchanged).
//
// The line is read as ffmpeg reads it: global options, then each input with
// the options before it, then each output with the options before it (the
// options after the last output form one without a file). The rewrite works
// on that model and writes it out in the same order:
// - bit-rate values written "NNNkb" become "NNNk";
// - "-b" (the old video bit rate) becomes "-b:v";
// - the audio codec "libfaac" becomes "aac";
// - "-async N" becomes the audio filter
//   "aresample=async=N:min_hard_comp=0.01", joined to an audio filter chain
//   of the line where it has one: sound is stretched by at most N samples a
//   second, and a gap or overlap of more than 10 ms (as at the seams of
//   joined parts, whose sound outlasts their picture by part of an audio
//   frame) is filled or cut at once rather than left to grow;
// - "-ss S" and "-t D" among the options of the last input or of the first
//   output mean, as they did, "write D seconds starting at S" (the later one
//   wins), and the first frame written is the source's first frame shown at
//   or after S on the source's own clock. `startPoint` tells where that
//   frame lies, where a seek lands before a keyframe from which decoding
//   shows it, and where the clock starts (see StartProbe.h). Time stamps are
//   then kept as the source has them ("-copyts"): ffmpeg labels frames after
//   a seek into an MPEG program stream up to a few frames off otherwise, and
//   its clock would start at the video or at the file's start depending on
//   whether sound is used. The output starts just before that frame, on the
//   source's raw clock, so that the frame lands on the output's first frame
//   slot. "-t D -i SRC -ss S" becomes "-copyts -ss X -i SRC -ss O+F-e -t D"
//   (X the seek, O the clock's start, F the frame, e kBeforeFirstFrame);
//   where the seek is 0, it is left out. Where the start point is unknown,
//   or the line has more than one input, everything stays with the first
//   output as "-i SRC -ss S -t D"; a start that is no time goes to the last
//   input as it is;
// - the first output's picture is deinterlaced where the decoder flags frames
//   interlaced ("yadif=deint=interlaced" leading its video filters), unless
//   it writes no picture ("-vn"), copies it, has a deinterlacer (yadif or
//   bwdif) among its video filters already, or the line has a filter graph;
//   progressive frames pass unchanged;
// - a line with one input, no start and no length whose source is one of the
//   files a DVD title is split over (see TitleSpanProbe.h) reads its
//   `titleSpan` input instead, with time stamps kept ("-copyts"), and its
//   picture and sound are cut just before the span's start and end
//   ("trim=start=S-e:end=E-e" leading the video filters after the
//   deinterlacer, "atrim=..." leading the audio filters, e kBeforeFirstFrame),
//   so that the outputs of neighbouring files meet on the same frame and
//   sample;
// - the first output's picture keeps the shape it is shown at (after the
//   deinterlacer and the line's own video filters): with a size ("-s WxH")
//   it is fitted into that frame with black bands where its shape differs
//   (see FitInto in DisplayFit.h), where the size alone would stretch it;
//   without one, an FLV output, which cannot say how wide a pixel is, gets
//   square pixels. Not beside a filter graph, which shapes its own;
// - "-vframes" among the inputs' options moves to the first output, where
//   today's ffmpeg accepts it;
// - a one-frame picture ("-vframes 1") whose first output neither sizes nor
//   filters the picture gets "-vf scale=round(iw*sar):ih,setsar=1": it is
//   written at the shape it is shown at (a 4:3 DVD frame of 720 x 480 as
//   640 x 480);
// - a line with one input and no stream choice of its own takes the input's
//   first video and first audio stream ("-map 0:v:0? -map 0:a:0?" first
//   among the first output's options): a disc's first sound track is its
//   main one, where ffmpeg by itself would take the one with the most
//   channels.
// Everything else, including options it does not know, passes unchanged and
// in order. An argument that is neither an option nor its value counts as an
// output's file after the last input, and stays in its place among the
// options before it.
std::vector<std::string> RewriteArguments(const std::vector<std::string>& arguments,
                                          const StartLookup& startPoint,
                                          const TitleSpanLookup& titleSpan = {});

}  // namespace converter
