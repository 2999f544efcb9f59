#include "converter/ByteRangeUrl.h"

namespace converter {

std::string FileBytesUrl(const std::string& path, std::int64_t from, std::int64_t to) {
  return "subfile,,start," + std::to_string(from) + ",end," + std::to_string(to) +
         ",,:file:" + path;
}

std::optional<std::string> JoinedUrl(const std::vector<std::string>& inputs) {
  if (inputs.empty()) return std::nullopt;
  if (inputs.size() == 1) return inputs.front();
  std::string joined = "concat:";
  for (const std::string& input : inputs) {
    if (input.find('|') != std::string::npos) return std::nullopt;
    joined += (&input == &inputs.front() ? "" : "|") + input;
  }
  return joined;
}

}  // namespace converter
