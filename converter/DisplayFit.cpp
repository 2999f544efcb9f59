#include "converter/DisplayFit.h"

#include <charconv>

namespace converter {

std::optional<PictureSize> ParsePictureSize(const std::string& text) {
  PictureSize size;
  const char* end = text.data() + text.size();
  const auto [afterWidth, widthError] = std::from_chars(text.data(), end, size.width);
  if (widthError != std::errc() || afterWidth == end || *afterWidth != 'x') return std::nullopt;
  const auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, size.height);
  if (heightError != std::errc() || afterHeight != end || size.width <= 0 || size.height <= 0)
    return std::nullopt;
  return size;
}

std::string FitInto(PictureSize size, int sarNum, int sarDen) {
  const std::string w = std::to_string(size.width);
  const std::string h = std::to_string(size.height);
  const std::string sar = std::to_string(sarNum) + "/" + std::to_string(sarDen);
  // The frame's display shape; "dar" is the picture's own (its pixels'
  // shape included). The side that does not fill the frame is kept even,
  // which 4:2:0 pictures need, and never larger than the frame.
  const std::string frameShape = "(" + w + "*" + sar + "/" + h + ")";
  const std::string wider = "gt(dar," + frameShape + ")";
  const std::string width =
      "if(" + wider + "," + w + ",min(" + w + ",2*round(" + h + "*dar/(" + sar + ")/2)))";
  const std::string height =
      "if(" + wider + ",min(" + h + ",2*round(" + w + "*(" + sar + ")/dar/2))," + h + ")";
  return "scale=w='" + width + "':h='" + height + "',setsar=" + sar + ",pad=" + w + ":" + h +
         ":(ow-iw)/2:(oh-ih)/2:black";
}

std::string SquarePixels() { return "scale=w='2*round(iw*sar/2)':h=ih,setsar=1"; }

}  // namespace converter
