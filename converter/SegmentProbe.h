#pragma once

#include <optional>
#include <string>

namespace converter {

// What a segmented conversion must know of its source before it starts.
struct SourceLength {
  // Seconds from the file's start time to its end, as the container tells.
  double seconds = 0;
  // The raw start time of the file, from which ffmpeg counts a run's clock.
  double start = 0;
  // The raw start time of the sound a line converts (none where the source
  // has no such sound).
  std::optional<double> soundStart;
  // The first video stream's frame rate as ffmpeg guesses it for a line that
  // keeps the source's ("30000/1001").
  std::string frameRate;
};

// `soundMap` names the sound as a line maps it ("0:a:0": the first sound,
// "0:i:0x80": the stream of that id; empty: none). nullopt when the source
// cannot be read or has no video.
std::optional<SourceLength> ProbeSourceLength(const std::string& source,
                                              const std::string& soundMap);

// Whether the video's decoding times run steadily from the start of `source`
// to its end: no step back and no leap forward, as where parts with clocks
// of their own were joined (cells of a disc, cuts put end to end). Only such
// a source can be cut by time stamps found by a seek. Reads every packet.
bool HasSteadyClock(const std::string& source);

// The start time of `path` as ffmpeg reads it, from which a run that reads
// the file as an input counts its clock (a sound's priming samples before
// it, where the file says how many), in seconds; nullopt when it cannot be
// read.
std::optional<double> ProbeStartTime(const std::string& path);

}  // namespace converter
