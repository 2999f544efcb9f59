#pragma once

// Helpers the converter tests share to write and read command lines.

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "converter/StartPoint.h"

namespace converter_tests {

// Splits at blanks; the paths of the tests' lines hold none.
inline std::vector<std::string> Words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// A source whose clock starts at 0, with a frame on every start and a seek
// 3 s before it: the output starts half a millisecond before the start.
inline std::optional<converter::StartPoint> FrameOnEveryStart(const std::string&, double start) {
  return converter::StartPoint{.origin = 0, .seek = start - 3, .firstFrame = start};
}

}  // namespace converter_tests
