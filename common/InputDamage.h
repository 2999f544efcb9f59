#pragma once

#include <QString>

namespace common {

// Watches a converter's output lines for damaged or truncated input that
// the converter went past: ffmpeg conceals or drops what it cannot decode
// and still ends with success, so the output may have gaps (a frozen
// picture, silence, a missing end). Errors before the first progress line
// are not counted: a conversion that starts inside a stream (a cut after a
// seek, a disc's second VOB file) meets a partial first packet there,
// which costs nothing of the output.
class InputDamageWatch {
 public:
  void Feed(const QString& line);
  bool Seen() const { return seen_; }

 private:
  bool started_ = false;
  bool seen_ = false;
};

// The reason shown for such an output, in the user's words.
QString DamagedInputReason();

}  // namespace common
