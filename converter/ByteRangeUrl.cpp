/*
 * Builds and takes apart the input strings read by ffmpeg's subfile and concat protocols.
 * FileBytesUrl wraps a byte range of one file, JoinedUrl chains inputs with "|", and FilesOfUrl
 * reverses both to recover the plain file paths.
 */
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
    // The separator goes before every input but the first, found by address, so inputs "a" and "b"
    // give "concat:a|b".
    joined += (&input == &inputs.front() ? "" : "|") + input;
  }
  return joined;
}

std::optional<std::vector<std::string>> FilesOfUrl(std::string_view input) {
  if (input.starts_with("concat:")) input.remove_prefix(7);
  std::vector<std::string> files;
  for (;;) {
    const std::size_t bar = input.find('|');
    std::string_view piece = input.substr(0, bar);
    if (piece.starts_with("subfile,")) {
      const std::size_t file = piece.find(",,:");
      if (file == std::string_view::npos) return std::nullopt;
      // Skips past ",,:" to the "file:" part that FileBytesUrl writes after the range.
      piece.remove_prefix(file + 3);
    }
    if (!piece.starts_with("file:")) return std::nullopt;
    files.emplace_back(piece.substr(5));
    if (bar == std::string_view::npos) return files;
    input.remove_prefix(bar + 1);
  }
}

}  // namespace converter
