#pragma once

namespace converter {

// What the front must know of a source to start a cut on the right frame.
// Times are seconds on the source's own clock: 0 at the file's start time,
// as a seek and a player count.
struct StartPoint {
  // The file's start time on its raw time stamps.
  double origin = 0;
  // Where a seek before the input lands before a keyframe from which
  // decoding shows every frame from the start on; 0 when decoding must begin
  // at the beginning.
  double seek = 0;
  // The first video frame shown at or after the start, as ffmpeg labels it
  // when it decodes from `seek` (see StartProbe.cpp for frames that carry no
  // time stamps).
  double firstFrame = 0;
};

}  // namespace converter
