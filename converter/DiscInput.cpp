/*
 * Finds the single DVD option ("-dvd_title N" or "-dvd_vob FILE") in a command line, removes it,
 * and records where the disc path of the next "-i" lies. ReadInputFrom later puts the real source
 * at that place and marks its format as MPEG. The recorded index is only valid in the list as
 * TakeDiscInput leaves it.
 */
#include "converter/DiscInput.h"

#include <charconv>
#include <stdexcept>

namespace converter {

std::optional<DiscInput> TakeDiscInput(std::vector<std::string>& arguments) {
  std::optional<DiscInput> found;
  std::vector<std::string> left;
  bool awaitingInput = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-dvd_title" || argument == "-dvd_vob") {
      if (found) throw std::invalid_argument("more than one DVD input");
      if (i + 1 >= arguments.size()) throw std::invalid_argument(argument + " without a value");
      const std::string& value = arguments[++i];
      found.emplace();
      if (argument == "-dvd_title") {
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), found->title);
        // The whole value must be a number of at least 1, so "2a" and "0" both throw.
        if (error != std::errc() || end != value.data() + value.size() || found->title < 1)
          throw std::invalid_argument("-dvd_title needs a title number, not \"" + value + "\"");
      } else {
        if (value.empty()) throw std::invalid_argument("-dvd_vob without a file name");
        found->vobFile = value;
      }
      awaitingInput = true;
      continue;
    }
    // Only the first "-i" after the DVD option names the disc. Options between them pass through
    // unchanged.
    if (awaitingInput && argument == "-i" && i + 1 < arguments.size()) {
      left.push_back(argument);
      found->disc = arguments[++i];
      // This is the position in `left`, which becomes the arguments, and not in the original list.
      found->inputIndex = left.size();
      left.push_back(found->disc);
      awaitingInput = false;
      continue;
    }
    left.push_back(argument);
  }
  if (awaitingInput) throw std::invalid_argument("a DVD option without an input after it");
  // Without a DVD option the line stays exactly as it was.
  if (found) arguments = std::move(left);
  return found;
}

void ReadInputFrom(std::vector<std::string>& arguments, const DiscInput& input,
                   const std::string& source) {
  arguments[input.inputIndex] = source;
  // Before the "-i": the input's format.
  const auto option = arguments.begin() + static_cast<std::ptrdiff_t>(input.inputIndex) - 1;
  // "-f mpeg" goes just before the "-i". The source then sits two places later, so `inputIndex` no
  // longer points at it.
  arguments.insert(option, {"-f", "mpeg"});
}

}  // namespace converter
