/*
 * Makes clips that flash a white frame and beep at the same period, then measures how well the
 * picture and sound line up after processing. Flash times are found from frames scaled to 8 x 8
 * grey, counted at the stream's frame rate. Beep starts are found from mono 16-bit sound resampled
 * to 8 kHz, each offset by its stream's start time. LargestFlashToBeepDistance pairs the n-th
 * flash with the n-th beep, so both lists must hold the same number of events.
 */
#include "tests/support/SoundSync.h"

#include <QProcess>
#include <algorithm>
#include <cmath>
#include <limits>

#include "tests/support/MediaMaker.h"

namespace testing_support {
namespace {

// Every sound measure here is counted in samples at this rate.
constexpr int kSampleRate = 8000;
// A beep is loud; the silence around it, after any codec, is not.
constexpr int kBeepLevel = 4000;
// Quiet this long before a loud sample makes it the start of a beep.
constexpr int kQuietSamples = kSampleRate / 5;

QByteArray Decode(const QString& path, const QStringList& output) {
  QProcess ffmpeg;
  ffmpeg.start(SystemFfmpeg(), QStringList{"-v", "error", "-i", path} + output + QStringList{"-"});
  ffmpeg.waitForFinished(120000);
  return ffmpeg.readAllStandardOutput();
}

double Rational(const QString& text) {
  const QStringList parts = text.split('/');
  // "30000/1001" gives 29.97; text with no slash, or with a zero divisor, falls back to a plain
  // number.
  if (parts.size() != 2 || parts[1].toDouble() == 0) return text.toDouble();
  return parts[0].toDouble() / parts[1].toDouble();
}

double StartOf(const QString& path, const QString& stream) {
  const QString start = Probe(path, "stream=start_time", stream);
  // A stream with no start time is taken to start at 0.
  return start == "N/A" ? 0.0 : start.toDouble();
}

// The picture shrunk to 8 x 8 grey pixels per frame, every decoded frame
// once: a player shows them one after the other, whatever time stamps a
// program stream guesses for the frames it does not stamp.
QByteArray TinyFrames(const QString& path) {
  return Decode(path, {"-map", "0:v:0", "-fps_mode", "passthrough", "-vf", "scale=8:8", "-pix_fmt",
                       "gray", "-f", "rawvideo"});
}

QByteArray MonoSound(const QString& path) {
  return Decode(path,
                {"-map", "0:a:0", "-ac", "1", "-ar", QString::number(kSampleRate), "-f", "s16le"});
}

}  // namespace

bool MakeFlashClip(const QString& path, const FlashClipOptions& options, QString* log) {
  const QString size = QString::number(options.width) + u'x' + QString::number(options.height);
  const QString seconds = QString::number(options.seconds);
  // One flash and one beep per period: 25 frames a flash at rate "25" gives 1.000000000 s.
  const QString period = QString::number(options.framesPerFlash / Rational(options.rate), 'f', 9);
  const QStringList arguments =
      QStringList{"-f",
                  "lavfi",
                  "-i",
                  "color=c=black:s=" + size + ":r=" + options.rate + ":d=" + seconds +
                      ",drawbox=c=white:t=fill:enable='eq(mod(n," +
                      QString::number(options.framesPerFlash) + "),0)'" +
                      (options.frameBarcode ? FrameBarcodeFilter() : QString()),
                  "-f",
                  "lavfi",
                  "-i",
                  "aevalsrc='if(lt(mod(t," + period +
                      "),0.04),0.8*sin(2*PI*1000*t),0)':s=48000:c=stereo:d=" + seconds} +
      options.outputOptions + QStringList{path};
  // Every frame n with n mod framesPerFlash == 0 is all white. The sound is a 1 kHz tone for the
  // first 0.04 s of each period and silent otherwise.
  return RunFfmpeg(arguments, log);
}

std::vector<double> FlashTimes(const QString& path) {
  const double rate = Rational(Probe(path, "stream=r_frame_rate", "v:0"));
  const double start = StartOf(path, "v:0");
  const QByteArray frames = TinyFrames(path);
  std::vector<double> times;
  bool wasWhite = false;
  // Each frame is 64 bytes; a trailing partial frame is ignored.
  for (qsizetype i = 0; (i + 1) * 64 <= frames.size(); ++i) {
    int sum = 0;
    for (int p = 0; p < 64; ++p) sum += static_cast<unsigned char>(frames[i * 64 + p]);
    const bool white = sum / 64 > 128;
    // Only the step from dark to white counts, so a flash of several frames counts once. Its time
    // comes from the frame's position in decode order divided by the rate, not from its time
    // stamp.
    if (white && !wasWhite) times.push_back(start + static_cast<double>(i) / rate);
    wasWhite = white;
  }
  return times;
}

std::vector<double> BeepTimes(const QString& path) {
  const double start = StartOf(path, "a:0");
  const QByteArray sound = MonoSound(path);
  const auto* samples = reinterpret_cast<const qint16*>(sound.constData());
  const qsizetype count = sound.size() / 2;
  std::vector<double> times;
  // The counter starts as quiet, so a beep at the very first sample still counts.
  qsizetype quiet = kQuietSamples;
  for (qsizetype i = 0; i < count; ++i) {
    if (std::abs(samples[i]) < kBeepLevel) {
      ++quiet;
      continue;
    }
    // A loud sample starts a beep only after 0.2 s (1600 samples) of quiet. Loud samples inside a
    // beep reset the counter, so the tone's zero crossings start no new beep.
    if (quiet >= kQuietSamples) times.push_back(start + static_cast<double>(i) / kSampleRate);
    quiet = 0;
  }
  return times;
}

double DecodedPictureSeconds(const QString& path) {
  const double rate = Rational(Probe(path, "stream=r_frame_rate", "v:0"));
  // Decoded frames divided by the nominal rate, whatever their time stamps say.
  return static_cast<double>(TinyFrames(path).size() / 64) / rate;
}

double DecodedSoundSeconds(const QString& path) {
  return static_cast<double>(MonoSound(path).size() / 2) / kSampleRate;
}

double LargestFlashToBeepDistance(const QString& path) {
  const std::vector<double> flashes = FlashTimes(path);
  const std::vector<double> beeps = BeepTimes(path);
  // Infinity when there is no flash, or when a flash or a beep has no partner to pair with.
  if (flashes.empty() || flashes.size() != beeps.size())
    return std::numeric_limits<double>::infinity();
  double largest = 0;
  for (std::size_t i = 0; i < flashes.size(); ++i)
    largest = std::max(largest, std::abs(beeps[i] - flashes[i]));
  return largest;
}

int LargestSampleStep(const QString& path) {
  const QByteArray sound = MonoSound(path);
  const auto* samples = reinterpret_cast<const qint16*>(sound.constData());
  int largest = 0;
  for (qsizetype i = 1; i < sound.size() / 2; ++i)
    largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
  return largest;
}

}  // namespace testing_support
