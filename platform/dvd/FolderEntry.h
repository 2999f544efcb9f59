#pragma once

#include <optional>
#include <string>

namespace platform::dvd {

// The path of the entry of `folder` named `name` in any letter case, as
// libdvdread looks for the files of a disc; a folder when `wantFolder`,
// otherwise a regular file. nullopt when there is none.
std::optional<std::string> FindFolderEntry(const std::string& folder, const std::string& name,
                                           bool wantFolder);

}  // namespace platform::dvd
