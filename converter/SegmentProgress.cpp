/*
 * Sums the -progress output of each picture segment's run into one progress line in ffmpeg's
 * statistics format. The constructor fixes each segment's length. Read takes one segment's
 * key=value lines, turning its frame count into seconds capped at that length and keeping its byte
 * total. StatisticsLine adds up frames and bytes and writes them with the rising position from
 * Seconds.
 */
#include "converter/SegmentProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace converter {

SegmentProgress::SegmentProgress(std::vector<double> lengths, double frameRate)
    : frameRate_(frameRate) {
  for (const double length : lengths) states_.push_back(State{length});
}

void SegmentProgress::Read(std::size_t index, const std::string& line) {
  // Lines for an index past the segments given to the constructor are dropped.
  if (index >= states_.size()) return;
  State& state = states_[index];
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return;
  const std::string key = line.substr(0, equals);
  const char* value = line.c_str() + equals + 1;
  char* end = nullptr;
  const long long number = std::strtoll(value, &end, 10);
  if (end == value) return;  // "N/A" before the first frame
  // A segment's output clock runs on from where the source's clock was at
  // its start; its frame count tells how far it has come.
  if (key == "frame") {
    state.frames = number;
    // For example, 750 frames at 25 per second put the segment at 30 seconds, never past its
    // length.
    state.position = std::min(static_cast<double>(number) / frameRate_, state.length);
  } else if (key == "total_size") {
    state.bytes = number;
  }
}

double SegmentProgress::Seconds() {
  double sum = 0;
  for (const State& state : states_) sum += state.position;
  // Keeps the largest sum so far, so the time shown never steps back.
  shown_ = std::max(shown_, sum);
  return shown_;
}

std::string SegmentProgress::StatisticsLine(double elapsed) {
  long long frames = 0;
  long long bytes = 0;
  for (const State& state : states_) {
    frames += state.frames;
    bytes += state.bytes;
  }
  const double seconds = Seconds();
  // For example, 3725.5 seconds gives 372550 hundredths, written as 01:02:05.50.
  const auto centiseconds = std::llround(seconds * 100);
  // For example, 1,000,000 bytes over 20 seconds of output gives 400 kbit/s; with no seconds yet
  // it stays 0 rather than dividing by zero.
  const double kilobits = seconds > 0 ? static_cast<double>(bytes) * 8 / 1000 / seconds : 0;
  char text[200];
  std::snprintf(text, sizeof text,
                "frame=%5lld fps=%3.0f q=-0.0 size=%8lldkB time=%02lld:%02lld:%02lld.%02lld "
                "bitrate=%6.1fkbits/s speed=%4.3gx",
                frames, elapsed > 0 ? static_cast<double>(frames) / elapsed : 0.0, bytes / 1024,
                centiseconds / 360000, centiseconds / 6000 % 60, centiseconds / 100 % 60,
                centiseconds % 100, kilobits, elapsed > 0 ? seconds / elapsed : 0.0);
  return text;
}

}  // namespace converter
