/*
 * Turns a whole-frame time shift into setpts and asetpts filters, and picks that shift for a run's
 * first frame.
 */
#include "converter/EncoderClock.h"

#include "converter/SecondsText.h"

namespace converter {

std::string EncoderClock::VideoFilter() const {
  return "setpts=PTS-round(" + FormatSeconds(seconds) + "/TB)";
}

std::string EncoderClock::AudioFilter() const { return "a" + VideoFilter(); }

std::optional<EncoderClock> EncoderClockBefore(double firstFrame, const FrameRate& rate) {
  const double seconds = WholeFramesBefore(firstFrame, rate);
  // No whole frames fit before the first frame, so there is nothing to move.
  if (seconds <= 0) return std::nullopt;
  return EncoderClock{seconds};
}

}  // namespace converter
