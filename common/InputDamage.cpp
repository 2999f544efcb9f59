#include "common/InputDamage.h"

#include <QRegularExpression>

#include "common/ConverterProgress.h"

namespace common {

void InputDamageWatch::Feed(const QString& line) {
  if (!started_) {
    started_ = ReadProgressTime(line).has_value();
    return;
  }
  // ffmpeg's own words for a decoder that met broken or missing data:
  // "SRC: corrupt decoded frame in stream 1", "Error while decoding stream
  // #0:2: ...", "[mpeg2video @ ...] concealing 225 DC, 225 AC, 225 MV errors
  // in P frame", "[ac3 @ ...] incomplete frame".
  static const QRegularExpression damage(
      QStringLiteral("corrupt decoded frame in stream|Error while decoding stream|"
                     "concealing \\d+ DC, \\d+ AC, \\d+ MV errors|\\] incomplete frame$"));
  if (damage.match(line).hasMatch()) seen_ = true;
}

QString DamagedInputReason() {
  return QStringLiteral("元の動画に壊れた部分があり、出力に欠けがあるかもしれません");
}

}  // namespace common
