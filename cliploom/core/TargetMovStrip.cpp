/*
 * Builds each cut candidate's caption and the strip width that keeps every candidate in one row.
 */
#include "cliploom/core/TargetMovStrip.h"

#include "cliploom/core/MovTime.h"
#include "cliploom/core/ZoJointMovInfo.h"
#include "common/PathNames.h"

namespace cliploom {

QString TargetMovCaption(const TZoJointMovInfo& info) {
  return common::FileNamePart(info.FileName) + u'\n' + u'[' + FormatMovTime(info.StartPos) + u'-' +
         FormatMovTime(info.EndPos) + u']';
}

int TargetMovListWidth(int count, int margin, int pictureWidth, int scrollBoxWidth) {
  // Uses count + 1 cells: with count 3, margin 4 and pictures 100 wide this is 108 * 4 = 432
  // pixels.
  const int wanted = (pictureWidth + 2 * margin) * (count + 1);
  return wanted > scrollBoxWidth ? wanted : scrollBoxWidth - 4;
}

}  // namespace cliploom
