#pragma once

// How the strip of cut candidates shows them: one caption per candidate, and
// the width that keeps every icon in one row.

#include <QString>

namespace cliploom {

class TZoJointMovInfo;

// The source's file name, a line break and "[start-end]" as HH:MM:SS.
QString TargetMovCaption(const TZoJointMovInfo& info);

// The strip's width for `count` pictures of `pictureWidth` whose items stand
// `margin` pixels in: one spare cell beyond all of them when that is wider
// than the scroll box, so that the box scrolls sideways; otherwise 4 pixels
// narrower than the box.
int TargetMovListWidth(int count, int margin, int pictureWidth, int scrollBoxWidth);

}  // namespace cliploom
