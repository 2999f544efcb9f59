#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace converter {

// Bytes `from` up to `to` (not included) of the file at `path`, as ffmpeg's
// subfile protocol reads them.
std::string FileBytesUrl(const std::string& path, std::int64_t from, std::int64_t to);

// Inputs read one after another as one, by ffmpeg's concat protocol; the
// input itself where there is one. nullopt where an input holds "|", which
// separates them.
std::optional<std::string> JoinedUrl(const std::vector<std::string>& inputs);

// The files an input written by FileBytesUrl and JoinedUrl reads ("file:"
// inputs, bytes of files, and both joined); nullopt for any other input.
std::optional<std::vector<std::string>> FilesOfUrl(std::string_view input);

}  // namespace converter
