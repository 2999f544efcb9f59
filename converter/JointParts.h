#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace converter {

// One of the numbered intermediate files that the editor's joint job joins
// byte for byte into one file, as the front reads it to join the parts by
// their frames instead.
struct JointPart {
  std::string path;
  int width = 0;
  int height = 0;
  // The pixels' shape; 1:1 where the file does not say.
  int sarNum = 1;
  int sarDen = 1;
  // Frames a second as a fraction.
  int rateNum = 30;
  int rateDen = 1;
  int frames = 0;
  // When the first frame is shown, after the file's start (the earliest of
  // its streams, where ffmpeg's clock for the file starts), in ticks of
  // 1/`clockRate` seconds.
  std::int64_t firstFrameTicks = 0;
  int clockRate = 90000;
  // Whether the part has sound; its sample rate when it has.
  bool hasAudio = false;
  int sampleRate = 48000;
};

// path of an input -> its parts where it is the byte-for-byte join of the
// numbered files beside it, or nullopt.
using JointPartsLookup = std::function<std::optional<std::vector<JointPart>>(const std::string&)>;

// Whether `path` is an intermediate file of the editor's joint job: a
// numbered ".mpg" in the editor's working folder (".../Vorneth/ClipLoom/tmp/",
// under the name it is written under or its temporary one).
bool IsJointIntermediate(const std::string& path);

// The editor's joint job, read for what it means rather than as its words:
// - a cut whose output is an intermediate (see IsJointIntermediate) is
//   written at a constant high quality instead of the asked bit rate, so that
//   only the joint run's encode costs quality: its video bit rate ("-b") is
//   replaced by "-q:v 2";
// - a joint run whose single input is the byte-for-byte join of numbered
//   parts (see `parts`) reads the parts themselves, each on its own clock,
//   and joins them by their frames: every frame of every part once, each
//   part's sound aligned to its first frame and cut or padded to the part's
//   length, so that nothing is lost, doubled or drifts at the seams however
//   many there are. Each part is fitted into the output's frame at its own
//   display shape ("-s WxH", or the first part's size and pixel shape when
//   there is none). "-async N" is kept as the sound's resampling inside that
//   graph.
// Any other line, and a line that shapes, maps, filters or cuts its input
// itself, passes unchanged. Arguments are those of the old converter's line,
// before RewriteArguments.
std::vector<std::string> RewriteJointJob(const std::vector<std::string>& arguments,
                                         const JointPartsLookup& parts);

}  // namespace converter
