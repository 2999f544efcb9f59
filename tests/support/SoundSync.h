#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace testing_support {

// Clips that flash: the picture is black but for one white frame every
// `framesPerFlash` frames, and the sound is silent but for a 1 kHz beep of
// 40 ms that starts with each white frame. An output is in sync where each
// flash is heard as a beep at the same moment.
struct FlashClipOptions {
  double seconds = 12;
  int width = 720;
  int height = 480;
  QString rate = "30000/1001";
  int framesPerFlash = 30;
  // Writes each frame's index as a barcode into the bottom rows, as
  // ClipOptions::frameBarcode does.
  bool frameBarcode = false;
  // Output options placed before the file name, e.g. {"-target", "ntsc-dvd"}.
  QStringList outputOptions;
};

bool MakeFlashClip(const QString& path, const FlashClipOptions& options, QString* log = nullptr);

// Seconds at which `path` shows its flashes (the first frame of each run of
// white frames) and sounds its beeps, on the file's clock, played as a
// player plays them: frame after frame at the stream's frame rate, sample
// after sample at its sample rate, from each stream's start.
std::vector<double> FlashTimes(const QString& path);
std::vector<double> BeepTimes(const QString& path);

// How long the decoded picture and the decoded sound of `path` last.
double DecodedPictureSeconds(const QString& path);
double DecodedSoundSeconds(const QString& path);

// The largest distance between the n-th flash and the n-th beep; infinity
// when there are none or their numbers differ (sound piled up or lost).
double LargestFlashToBeepDistance(const QString& path);

// The largest step between two neighbouring samples of the sound of `path`
// decoded to one channel: a tone has a step of its own, and a seam where the
// sound breaks off and starts again steps further.
int LargestSampleStep(const QString& path);

}  // namespace testing_support
