#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace testing_support {

// Makes small test clips with the system ffmpeg from its synthetic sources:
// a moving test picture (with a frame counter) and a sine tone.
struct ClipOptions {
  double seconds = 3.0;
  int width = 160;
  int height = 120;
  double fps = 25.0;
  bool audio = true;
  // Decimals of the seconds counter in the picture; with 2, every frame at
  // 25 fps shows a number of its own, so that frames can be told apart.
  int counterDecimals = 0;
  // Writes each frame's index as a barcode into the bottom 16 rows: 12 bits,
  // least significant on the left, white for 1 (see ReadFrameBarcode).
  bool frameBarcode = false;
  // Grain on every frame (under the barcode), so that an encoder has to
  // spend its whole bit rate.
  bool grain = false;
  // Output options placed before the file name, e.g. {"-c:v", "mpeg1video"}.
  // Empty: ffmpeg picks codecs from the file extension.
  QStringList outputOptions;
};

// Options of a clip of `seconds` at `width` x `height` and `fps` with the
// frame barcode, written with the output `options`.
ClipOptions BarcodeClip(double seconds, int width, int height, double fps, QStringList options);

// The filters, each after a comma, that write each frame's index as a
// barcode into the bottom rows (see ClipOptions::frameBarcode); for the end
// of a video source's filter chain.
QString FrameBarcodeFilter();

// Every video frame of `path` as a grey picture, in the order a decode from
// the beginning gives them; empty when the file cannot be decoded.
std::vector<QImage> GrayFrames(const QString& path);

// Writes the clip to `path`; returns false (and ffmpeg's output in `log`)
// when ffmpeg failed.
bool MakeClip(const QString& path, const ClipOptions& options, QString* log = nullptr);

// Runs the system ffprobe and returns one entry value, e.g.
// Probe(file, "format=duration") or Probe(file, "stream=codec_name", "v:0").
QString Probe(const QString& path, const QString& entry, const QString& stream = QString());

// The frame index that the barcode of a picture of `path` shows (the picture
// of a JPEG, frame `frameIndex` of a video, counted from 0); nullopt when the
// file cannot be decoded.
std::optional<int> ReadFrameBarcode(const QString& path, int frameIndex = 0);

// The frame indices that the barcodes of all video frames of `path` show, in
// the order a decode from the beginning gives them (none dropped or
// repeated); empty when the file cannot be decoded.
std::vector<int> ReadFrameBarcodes(const QString& path);

// The frame index that the barcode shows in a picture already decoded and
// scaled: `picture` is where inside `image` a frame of `sourceHeight` rows
// was drawn (the preview's rectangle, a thumbnail's place on its square).
int ReadPictureBarcode(const QImage& image, const QRect& picture, int sourceHeight);

// The index of the first video frame that a decode of `path` from the
// beginning shows at or after `start` seconds on the file's own clock (0 at
// its start time, as a seek counts); nullopt when there is none.
std::optional<int> FirstFrameAtOrAfter(const QString& path, double start);

// How many video frames a decode of `path` gives.
int CountVideoFrames(const QString& path);

// Runs the system ffmpeg with "-v error -y" and `arguments`; returns whether
// it succeeded, with its output in `log`.
bool RunFfmpeg(const QStringList& arguments, QString* log = nullptr);

// Path of the system ffmpeg and ffprobe found when the build was configured.
QString SystemFfmpeg();
QString SystemFfprobe();

}  // namespace testing_support
