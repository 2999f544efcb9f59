#pragma once

// DVD-Video discs made at test time: clips in ffmpeg's DVD target (with a
// frame barcode and sound tracks of their own tones), authored into a
// VIDEO_TS folder with dvdauthor, and an image of it made with genisoimage.

#include <QString>
#include <QStringList>
#include <vector>

namespace testing_support {

struct DvdSound {
  QString codec = "ac3";  // "ac3", "mp2", "pcm_dvd"
  int tone = 440;         // Hz; 0 for silence
};

struct DvdClipOptions {
  double seconds = 3;
  bool pal = true;    // 720 x 576 at 25 frames a second, else 720 x 480 at 29.97
  bool wide = false;  // 16:9, else 4:3
  // The moving picture: one of ffmpeg's synthetic sources ("testsrc",
  // "mandelbrot": a zoom whose smooth detail ffmpeg's interlace detector
  // judges as a camera picture, where it takes the test pattern's sharp
  // edges for combing now and then).
  QString picture = "testsrc";
  // Fields from a picture moving at twice the frame rate, coded as
  // interlaced frames (top field first), as a camcorder writes them.
  bool interlaced = false;
  // The barcode of the first frame (MediaMaker's 12-bit barcode: frame n
  // shows firstFrame + n).
  int firstFrame = 0;
  std::vector<DvdSound> sounds = {DvdSound{}};
  // Noise in the picture fills the stream up to the DVD's bit rate.
  bool noise = false;
};

// Writes a clip as ffmpeg's DVD target writes it; false (and ffmpeg's output
// in `log`) when ffmpeg failed.
bool MakeDvdClip(const QString& path, const DvdClipOptions& options, QString* log = nullptr);

struct DvdTitleLayout {
  QStringList clips;  // played one after the other
  QString chapters;   // dvdauthor's chapter marks of the first clip, e.g. "0,0:02"
};

struct DvdLayout {
  bool pal = true;
  bool wide = false;
  // The languages of the sound tracks, two letters each; empty for none.
  QStringList audioLanguages;
  // The titles of the disc's one title set, in order.
  std::vector<DvdTitleLayout> titles;
};

// Authors `layout` into `folder` (its VIDEO_TS made there) with dvdauthor;
// returns an empty text, or dvdauthor's output when it failed.
QString AuthorDvd(const QString& folder, const DvdLayout& layout);

// Makes a disc image of `folder` with genisoimage, laid out as a DVD-Video
// disc (`folder` then holds VIDEO_TS) or as a plain data disc; returns an
// empty text, or genisoimage's output when it failed.
QString MakeDiscImage(const QString& folder, const QString& image, const QString& label,
                      bool dvdVideo = true);

// Sets the scrambling bits of the video and sound packets in the sectors of
// `file` from `firstSector` on, as a CSS-encrypted disc has them; returns
// how many packs it marked.
int ScrambleSectors(const QString& file, int firstSector);

}  // namespace testing_support
