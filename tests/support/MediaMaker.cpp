/*
 * Makes and inspects test clips with the system ffmpeg and ffprobe, each run as a child process
 * that is waited on for up to two minutes. MakeClip and RunFfmpeg write files, and
 * FrameBarcodeFilter adds a 12-bit frame index in the bottom rows of a picture. ReadFrameBarcode,
 * ReadFrameBarcodes and ReadPictureBarcode read that index back from decoded grey pixels, sampling
 * the middle of each bit's column band and the middle of the barcode rows. Probe is the shared
 * query behind most of them, and the width and height it reports decide how raw decoder output is
 * cut into frames.
 */
#include "tests/support/MediaMaker.h"

#include <QProcess>
#include <algorithm>

namespace {

// Bit b covers the columns floor(X * 12 / W) == b, so for W = 160 each bit is about 13 columns
// wide.
constexpr int kBarcodeBits = 12;
// Readers sample row kBarcodeRows / 2 from the bottom, the middle of this band.
constexpr int kBarcodeRows = 16;

}  // namespace

namespace testing_support {

QString SystemFfmpeg() { return QStringLiteral(LOOM_SYSTEM_FFMPEG); }
QString SystemFfprobe() { return QStringLiteral(LOOM_SYSTEM_FFPROBE); }

// geq draws bit floor(X * bits / W) of the frame number N into the bottom
// rows, with neutral colour there.
QString FrameBarcodeFilter() {
  const QString rows = QString::number(kBarcodeRows);
  const QString bits = QString::number(kBarcodeBits);
  // For each luma pixel in the bottom rows, N is shifted right by the bit index of its column and
  // tested for odd: 235 for 1 and 16 for 0. With W = 160, X = 20 is in bit 1, so frame 6 lights
  // it. Other pixels keep their value.
  return ",format=yuv420p,geq=lum='if(gte(Y,H-" + rows + "),if(mod(floor(N/pow(2,floor(X*" + bits +
         "/W))),2),235,16),lum(X,Y))':cb='if(gte(Y,H/2-" + rows +
         "/2),128,cb(X,Y))':cr='if(gte(Y,H/" + "2-" + rows + "/2),128,cr(X,Y))'";
}

ClipOptions BarcodeClip(double seconds, int width, int height, double fps, QStringList options) {
  return {.seconds = seconds,
          .width = width,
          .height = height,
          .fps = fps,
          .frameBarcode = true,
          .outputOptions = std::move(options)};
}

// Stdout and stderr are merged so that `log` holds ffmpeg's error lines. A timeout, a crash or a
// nonzero exit all count as failure.
bool RunFfmpeg(const QStringList& arguments, QString* log) {
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  ffmpeg.start(SystemFfmpeg(), QStringList{"-hide_banner", "-v", "error", "-y"} + arguments);
  const bool finished = ffmpeg.waitForFinished(120000);
  if (log) *log = QString::fromUtf8(ffmpeg.readAll());
  return finished && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

namespace {

// Decodes the video frames of `path` that `filter` passes as grey pictures
// and reads the barcode of each; nullopt when the file cannot be decoded.
std::optional<std::vector<int>> ReadBarcodes(const QString& path, const QStringList& filter) {
  const int width = Probe(path, "stream=width", "v:0").toInt();
  const int height = Probe(path, "stream=height", "v:0").toInt();
  // A picture no taller than the barcode band has no row to read.
  if (width <= 0 || height <= kBarcodeRows) return std::nullopt;
  QProcess ffmpeg;
  ffmpeg.start(SystemFfmpeg(), QStringList{"-v", "error", "-i", path, "-map", "0:v:0"} + filter +
                                   QStringList{"-f", "rawvideo", "-pix_fmt", "gray", "-"});
  ffmpeg.waitForFinished(120000);
  const QByteArray pictures = ffmpeg.readAllStandardOutput();
  const qsizetype frameBytes = qsizetype(width) * height;
  // Output that is not a whole number of width * height frames means the probed size does not
  // match what was decoded.
  if (pictures.isEmpty() || pictures.size() % frameBytes != 0) return std::nullopt;
  std::vector<int> indices;
  for (qsizetype frame = 0; frame < pictures.size(); frame += frameBytes) {
    const qsizetype row = frame + qsizetype(height - kBarcodeRows / 2) * width;
    int index = 0;
    for (int bit = 0; bit < kBarcodeBits; ++bit) {
      // Samples the centre of bit b's band: with width 160, bit 0 is read at x = 6 and bit 1 at x
      // = 20.
      const int x = (2 * bit + 1) * width / (2 * kBarcodeBits);
      // Grey above 128 reads as 1, which sits between the 16 and 235 the filter writes.
      if (static_cast<unsigned char>(pictures[row + x]) > 128) index |= 1 << bit;
    }
    indices.push_back(index);
  }
  return indices;
}

}  // namespace

std::optional<int> ReadFrameBarcode(const QString& path, int frameIndex) {
  const std::optional<std::vector<int>> indices = ReadBarcodes(
      path, {"-vf", "select=eq(n\\," + QString::number(frameIndex) + ")", "-frames:v", "1"});
  if (!indices) return std::nullopt;
  // ReadBarcodes never returns an empty vector, so front() is safe here.
  return indices->front();
}

std::vector<int> ReadFrameBarcodes(const QString& path) {
  const int width = Probe(path, "stream=width", "v:0").toInt();
  std::vector<int> barcodes;
  if (width <= 0) return barcodes;
  QProcess ffmpeg;
  // Only the one row in the middle of the barcode band is cropped out of each frame, so each frame
  // arrives as `width` bytes. Passthrough hands on every decoded frame once, with no frame
  // duplicated or dropped to fit a rate.
  ffmpeg.start(SystemFfmpeg(),
               {"-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough", "-vf",
                QString("format=gray,crop=iw:1:0:ih-%1").arg(kBarcodeRows / 2), "-f", "rawvideo",
                "-pix_fmt", "gray", "-"});
  ffmpeg.waitForFinished(120000);
  const QByteArray rows = ffmpeg.readAllStandardOutput();
  // A trailing partial row is ignored.
  for (qsizetype row = 0; row + width <= rows.size(); row += width) {
    int index = 0;
    for (int bit = 0; bit < kBarcodeBits; ++bit) {
      const int x = (2 * bit + 1) * width / (2 * kBarcodeBits);
      if (static_cast<unsigned char>(rows[row + x]) > 128) index |= 1 << bit;
    }
    barcodes.push_back(index);
  }
  return barcodes;
}

std::vector<QImage> GrayFrames(const QString& path) {
  const int width = Probe(path, "stream=width", "v:0").toInt();
  const int height = Probe(path, "stream=height", "v:0").toInt();
  if (width <= 0 || height <= 0) return {};
  QProcess ffmpeg;
  ffmpeg.start(SystemFfmpeg(), {"-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode",
                                "passthrough", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
  ffmpeg.waitForFinished(120000);
  const QByteArray pictures = ffmpeg.readAllStandardOutput();
  const qsizetype frameBytes = qsizetype(width) * height;
  std::vector<QImage> frames;
  for (qsizetype at = 0; at + frameBytes <= pictures.size(); at += frameBytes) {
    QImage frame(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
      std::copy_n(pictures.constData() + at + qsizetype(y) * width, width, frame.scanLine(y));
    frames.push_back(std::move(frame));
  }
  return frames;
}

int ReadPictureBarcode(const QImage& image, const QRect& picture, int sourceHeight) {
  // The middle of the barcode's band, however far the picture was scaled.
  const int row = picture.bottom() - (kBarcodeRows * picture.height()) / (2 * sourceHeight);
  int index = 0;
  for (int bit = 0; bit < kBarcodeBits; ++bit) {
    const int x = picture.left() + (2 * bit + 1) * picture.width() / (2 * kBarcodeBits);
    if (qGray(image.pixel(x, row)) > 128) index |= 1 << bit;
  }
  return index;
}

std::optional<int> FirstFrameAtOrAfter(const QString& path, double start) {
  // ffprobe decodes from the beginning and tells each frame's time as the
  // decoder gives it, and each packet's stamps.
  QProcess ffprobe;
  ffprobe.start(SystemFfprobe(),
                {"-v", "error", "-select_streams", "v:0", "-show_entries",
                 "packet=pts_time,dts_time:frame=best_effort_timestamp_time", "-of", "csv", path});
  ffprobe.waitForFinished(120000);
  // Frame times are shifted by the file's start time, so that `start` counts from 0 as a seek
  // does.
  const double origin = Probe(path, "format=start_time").toDouble();
  QList<double> frameTimes;
  QList<double> decodingTimes;
  bool stamped = false;
  for (const QString& line : QString::fromUtf8(ffprobe.readAllStandardOutput()).split('\n')) {
    const QStringList fields = line.trimmed().split(',');
    if (fields.size() >= 2 && fields[0] == "frame") frameTimes << fields[1].toDouble();
    if (fields.size() >= 3 && fields[0] == "packet") {
      // One stamped packet is enough to trust the decoder's frame times.
      stamped |= fields[1] != "N/A";
      decodingTimes << fields[2].toDouble();
    }
  }
  // AVI stores no presentation time (where a parser stamps some frames, it
  // copies their decoding times): the n-th frame shown is shown at the n-th
  // decoding time, as a player shows it, not at the time the decoder gives
  // it out.
  if (!stamped || Probe(path, "format=format_name") == "avi") {
    std::sort(decodingTimes.begin(), decodingTimes.end());
    // Decoding times in ascending order, cut to the number of frames, stand in for the frame
    // times.
    frameTimes = decodingTimes.mid(0, frameTimes.size());
  }
  for (int n = 0; n < frameTimes.size(); ++n)
    if (frameTimes[n] - origin >= start - 1e-6) return n;
  return std::nullopt;
}

int CountVideoFrames(const QString& path) {
  QProcess ffprobe;
  ffprobe.start(SystemFfprobe(),
                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=nb_read_frames", "-of", "default=noprint_wrappers=1:nokey=1", path});
  ffprobe.waitForFinished(120000);
  // Output that is not a number, for example after a failed decode, gives 0.
  return ffprobe.readAllStandardOutput().trimmed().toInt();
}

bool MakeClip(const QString& path, const ClipOptions& options, QString* log) {
  const QString size = QString::number(options.width) + u'x' + QString::number(options.height);
  const QString seconds = QString::number(options.seconds);
  QStringList arguments = {"-hide_banner",
                           "-loglevel",
                           "error",
                           "-y",
                           "-f",
                           "lavfi",
                           "-i",
                           "testsrc=size=" + size + ":rate=" + QString::number(options.fps) +
                               ":duration=" + seconds +
                               ":decimals=" + QString::number(options.counterDecimals) +
                               (options.grain ? ",noise=alls=30:allf=t" : "") +
                               (options.frameBarcode ? FrameBarcodeFilter() : QString())};
  if (options.audio) {
    arguments << "-f"
              << "lavfi"
              << "-i"
              << "sine=frequency=440:sample_rate=48000:duration=" + seconds;
  }
  // The output options must come after both inputs and before the path, or ffmpeg would apply them
  // to an input.
  arguments << options.outputOptions << "-shortest" << path;
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  ffmpeg.start(SystemFfmpeg(), arguments);
  const bool finished = ffmpeg.waitForFinished(120000);
  if (log) *log = QString::fromUtf8(ffmpeg.readAll());
  return finished && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

QString Probe(const QString& path, const QString& entry, const QString& stream) {
  QStringList arguments = {"-v", "error"};
  if (!stream.isEmpty()) arguments << "-select_streams" << stream;
  arguments << "-show_entries" << entry << "-of"
            << "default=noprint_wrappers=1:nokey=1" << path;
  QProcess ffprobe;
  ffprobe.start(SystemFfprobe(), arguments);
  ffprobe.waitForFinished(60000);
  // With several entries or streams the values come back on separate lines; on failure the text is
  // empty.
  return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

}  // namespace testing_support
