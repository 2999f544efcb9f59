/*
 * Maps each output format to its file extension and to the converter options for its codecs,
 * container and audio settings.
 */
#include "cliploom/core/MovType.h"

namespace cliploom {

QString MovTypeExtension(TMovType type) {
  switch (type) {
    case TMovType::mtFLV:
      return QStringLiteral(".flv");
    case TMovType::mtMP4:
      return QStringLiteral(".mp4");
    case TMovType::mtMPG:
      // MPG falls through to the code after the switch. A value outside the enum therefore also
      // gets the MPG extension here, and the MPG options below.
      break;
  }
  return QStringLiteral(".mpg");
}

QString MovTypeCodecString(TMovType type) {
  switch (type) {
    case TMovType::mtFLV:
      return QStringLiteral(
          " -vcodec flv -b 2048kb -f flv -acodec libmp3lame -ac 2 -ar 44100 -ab 256kb ");
    case TMovType::mtMP4:
      return QStringLiteral(
          " -vcodec mpeg4 -b 2048kb -f mp4 -acodec libfaac -ac 2 -ar 48000 -ab 256kb ");
    case TMovType::mtMPG:
      break;
  }
  return QStringLiteral(
      " -vcodec mpeg1video -b 2048kb -f mpeg -acodec mp2 -ac 2 -ar 48000 -ab 256kb ");
}

}  // namespace cliploom
