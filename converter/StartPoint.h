#pragma once

namespace converter {

// What the front must know of a source to start a cut on the right frame.
// Times are seconds on the source's own clock: 0 at the file's start time,
// as a seek and a player count.
struct StartPoint {
  // The file's start time on its raw time stamps.
  double origin = 0;
  // The last video keyframe shown at or before the start: decoding that
  // begins there shows every frame from the start on. 0 when decoding must
  // begin at the beginning.
  double keyframe = 0;
  // The first video frame shown at or after the start, as ffmpeg labels it
  // when it decodes from `keyframe` (see StartProbe.cpp for frames that
  // carry no time stamps).
  double firstFrame = 0;
};

}  // namespace converter
