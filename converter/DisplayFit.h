#pragma once

#include <optional>
#include <string>

namespace converter {

// A picture size written "WxH".
struct PictureSize {
  int width = 0;
  int height = 0;
};

std::optional<PictureSize> ParsePictureSize(const std::string& text);

// Video filters that put each picture at the shape it is shown at.
//
// FitInto scales a picture of any size and pixel shape so that, shown with
// pixels `sarNum`:`sarDen` wide, it fills as much of `size` as it can without
// changing its own display shape, and pads the rest with black bands: a 4:3
// picture in a 16:9 frame gets bands left and right, a 16:9 picture in a 4:3
// frame bands above and below. The output frame is `size` exactly.
std::string FitInto(PictureSize size, int sarNum = 1, int sarDen = 1);

// Scales a picture to square pixels at its own height (a 720 x 480 frame
// shown at 4:3 becomes 640 x 480), for containers that cannot say how wide a
// pixel is.
std::string SquarePixels();

}  // namespace converter
