#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace converter {

// Bytes `from` up to `to` (not included) of the file at `path`, as ffmpeg's
// subfile protocol reads them.
std::string FileBytesUrl(const std::string& path, std::int64_t from, std::int64_t to);

// Inputs read one after another as one, by ffmpeg's concat protocol; the
// input itself where there is one. nullopt where an input holds "|", which
// separates them.
std::optional<std::string> JoinedUrl(const std::vector<std::string>& inputs);

}  // namespace converter
