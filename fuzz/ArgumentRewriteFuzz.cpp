// The converter front's argument rewrite on any argument list: it must never
// crash nor run into undefined behaviour.
#include "converter/ArgumentRewrite.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  converter::RewriteArguments(fuzzing::SplitAtNul(data, size));
  return 0;
}
