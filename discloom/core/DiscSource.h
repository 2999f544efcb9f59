#pragma once

// DVD titles in the queue. A disc (an image file, a folder holding
// VIDEO_TS, its VIDEO_TS.IFO, a drive) is opened through the disc library
// and queued as one item per title worth converting; each item converts its
// title as one MPEG-1 file at the queue's bit rates, through the converter
// front, which reads the title itself ("-dvd_title N -i DISC"):
// - the source's frame rate kept (no "-r"): 25 for PAL, 29.97 for NTSC;
// - interlaced frames deinterlaced (bwdif, one frame per frame), progressive
//   ones left alone;
// - the display aspect kept: where MPEG-1's table of pixel shapes cannot
//   carry it at the stored width, the picture is scaled to a width at which
//   it can (a 4:3 frame of 720 x 480 to 700 x 480);
// - the audio track of the desktop's language where the title has one,
//   otherwise its first, mapped by its stream id.
// The chapter picker also reads the VOB files of a disc that is not mounted
// through the library; such an item converts as a VOB file does
// ("-dvd_vob VTS_01_1 -i DISC").

#include <QString>
#include <vector>

#include "discloom/core/ChapterSearch.h"
#include "platform/dvd/DvdDisc.h"

namespace discloom {

class ZoConvertInfoObject;

// What a queued item reads from a disc rather than from a file of its own.
struct DiscSource {
  QString disc;      // a device, an image file or a folder, as the disc library opens it
  QString discName;  // the volume label, else the name of the image or the folder
  int title = 0;     // a whole title (from 1), or 0 for one VOB file
  QString vobName;   // that VOB file ("VTS_01_1") when `title` is 0
  // Of a title:
  qint64 milliseconds = 0;
  int audioStreamId = -1;  // the track converted; -1 when the title has no sound
  int width = 720;
  int height = 480;
  int aspectWidth = 4;
  int aspectHeight = 3;
};

// Titles shorter than this are menus, stills and logos, and are not queued.
inline constexpr double kShortestTitleSeconds = 3;

// The titles of a disc to queue, and what keeps some or all of them out.
struct DiscTitles {
  std::vector<DiscSource> titles;
  // For the user, empty when every title worth converting was found.
  QString problem;
};

// Whether a name from a drop or the file dialog stands for a disc rather than
// a file to convert: a folder, an image file (".ISO", any case) or a
// VIDEO_TS.IFO.
bool IsDiscPath(const QString& path);

// Opens the disc at `path` and lists its titles of kShortestTitleSeconds or
// more, in the disc's order, each with the audio track of `language` (ISO
// 639-1, "ja") where the title has one. Titles that cannot be read stay out
// and are named in `problem`; an encrypted disc gives no titles.
DiscTitles ListDiscTitles(const QString& path, const QString& language);

// The stream id of the first track whose language is `language`, else of the
// first track; -1 without tracks.
int ChooseAudioTrack(const std::vector<platform::dvd::AudioTrack>& tracks, const QString& language);

// The video filter chain of a title (see above).
QString PictureFilter(const DiscSource& title);

// "タイトル 1 (12:34)".
QString TitleText(const DiscSource& title);

// The file name of the output, before it is made unique: "NAME タイトル01.mpg"
// for a title, "VTS_01_1.mpg" for a VOB file.
QString DiscOutputName(const DiscSource& source);

// The converter arguments that turn `source` into `output`, to be put
// directly after the converter path; every path quoted.
QString DiscCommandLine(const DiscSource& source, const QString& output);

// A disc in a drive that is not mounted, read through the disc library: its
// volume label (empty when it cannot be read) and its VOB files as the
// chapter picker lists them, each with a path that names the disc and the
// file ("/dev/sr0/VIDEO_TS/VTS_01_1.VOB"); empty when it cannot be read.
QString DiscVolumeLabel(const QString& disc);
std::vector<ChapterFile> ListDiscChapterFiles(const QString& disc);

// An item's name in the queue's rows and messages: the file-name part of its
// source, or for a title the disc's name and TitleText.
QString ItemCaption(const ZoConvertInfoObject& item);
// The output path of an item in `saveDir`, before it is made unique.
QString ItemOutputPath(const QString& saveDir, const ZoConvertInfoObject& item);
// The converter arguments of an item, after the converter path.
QString ItemCommandLine(const ZoConvertInfoObject& item, const QString& output);

}  // namespace discloom
