// The converter front's argument rewrite on any argument list: it must never
// crash nor run into undefined behaviour.
#include "converter/ArgumentRewrite.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A source whose clock starts late, with a frame on every start and a
  // seek 3 s before it, so that every start is split.
  const auto startPoint = [](const std::string&, double start) {
    return std::optional(
        converter::StartPoint{.origin = 0.5, .seek = start - 3, .firstFrame = start});
  };
  converter::RewriteArguments(fuzzing::SplitAtNul(data, size), startPoint);
  return 0;
}
