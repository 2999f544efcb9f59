#pragma once

#include <optional>
#include <string>
#include <vector>

#include "converter/SegmentPlan.h"

namespace converter {

// A conversion whose picture is encoded in segments side by side (see
// SegmentPlan.h), planned from the source.
struct SegmentedConversion {
  SegmentableLine line;
  std::vector<Segment> segments;
  // The output's length: the source's, or the cut's where it ends within
  // the source.
  double seconds = 0;
  SourceClock clock;
  // The first frame shown, on the source's clock (0 at the file's start).
  double firstFrame = 0;
  // Where the source has sound, the raw time from which the sound's run
  // counts its clock: the sound's own start, or the cut's.
  std::optional<double> soundStart;
};

// The one place that decides whether a rewritten line runs in segments: the
// line must be one that segments give exactly (ReadSegmentableLine), its
// input a file or bytes of files (not a pipe or a device), its video clock
// steady (HasSteadyClock in SegmentProbe.h), the machine must have at least
// two cores for the front and the output (the whole source or the cut) last
// at least a minute. LOOM_SEGMENT_MIN_SECONDS and LOOM_SEGMENT_COUNT in the
// environment override the shortest length and the number of cores (tests,
// benchmarks). nullopt keeps the line single-process.
std::optional<SegmentedConversion> PlanSegmentedConversion(
    const std::vector<std::string>& arguments);

// Runs the conversion with `ffmpeg` and returns the exit code for the front:
// 0 when the output is written; when a run fails, the others are ended, its
// reason stays on standard error and the code is non-zero; on SIGTERM,
// SIGINT, SIGHUP or SIGQUIT every run is ended and the code is 255. No
// temporary file outlives the front, however it ends. nullopt, before
// anything is written, when it cannot start (no room for its temporary
// files): the line then runs single-process.
std::optional<int> RunSegmentedConversion(const SegmentedConversion& conversion,
                                          const std::string& ffmpeg);

}  // namespace converter
