#pragma once

#include <string>
#include <vector>

namespace converter {

// Adds up the progress of the segments of the picture into one rising
// position, and writes it as ffmpeg's own statistics line, which the
// programs' progress readers take: "frame= ... time=HH:MM:SS.ss bitrate=...".
class SegmentProgress {
 public:
  // `lengths` holds each segment's length in seconds; `frameRate` is the
  // output's, at which a segment's frames count as its position.
  SegmentProgress(std::vector<double> lengths, double frameRate);

  // Takes one "key=value" line of the -progress output of segment `index`.
  void Read(std::size_t index, const std::string& line);

  // Seconds of the output converted so far; never falls.
  double Seconds();
  // The statistics line for the state now, after `elapsed` seconds of
  // work, without its line end.
  std::string StatisticsLine(double elapsed);

 private:
  struct State {
    double length = 0;
    double position = 0;
    long long frames = 0;
    long long bytes = 0;
  };
  std::vector<State> states_;
  double frameRate_;
  double shown_ = 0;
};

}  // namespace converter
