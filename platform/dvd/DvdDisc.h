#pragma once

// DVD-Video discs read as a player reads them, through libdvdread: a disc in
// a drive (mounted or not), an image file or a folder holding VIDEO_TS. A
// disc lists its titles from its IFO files; a title is read as one MPEG
// program stream, its cells in playback order, across the VOB files of its
// title set and without the other titles that share them.
//
// Plain C++ (no Qt): the converter front links it too, and starts with every
// conversion. Paths are bytes in the file system's encoding. Errors are
// DiscError exceptions that say what went wrong in a kind a program can turn
// into its own words.
//
// Only unencrypted discs can be read (home recordings, camcorder discs);
// libdvdread decrypts only where libdvdcss is installed. Scrambled sectors
// are recognised and reported as DiscProblem::Encrypted, never passed on.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

typedef struct dvd_reader_s dvd_reader_t;

namespace platform::dvd {

enum class DiscProblem {
  NotFound,     // no file or folder of that name
  NoVideoTs,    // a folder without a VIDEO_TS folder
  NotDvd,       // a file or a device that holds no DVD-Video
  Unreadable,   // the file or device cannot be opened (no disc in the drive)
  DamagedInfo,  // the disc's IFO files cannot be read or contradict themselves
  NoTitle,      // the disc has no title or VOB file of that number or name
  MissingVob,   // a VOB file that a title lies in is missing
  ReadError,    // a sector could not be read
  Encrypted,    // the sectors are scrambled (CSS) and cannot be decrypted here
};

class DiscError : public std::runtime_error {
 public:
  DiscError(DiscProblem problem, const std::string& what)
      : std::runtime_error(what), problem_(problem) {}
  DiscProblem Problem() const { return problem_; }

 private:
  DiscProblem problem_;
};

// One audio stream of a title.
struct AudioTrack {
  // The id that ffmpeg's program stream reader gives the stream ("-map
  // 0:i:ID"): 0x80 + n for AC-3, 0x88 + n for DTS, 0xA0 + n for LPCM,
  // 0x1C0 + n for MPEG audio, n being the stream's number on the disc.
  int streamId = 0;
  std::string codec;  // "ac3", "dts", "lpcm", "mpeg", "unknown"
  int channels = 0;
  std::string language;  // ISO 639-1, lower case ("ja"); empty when not named
};

// Sectors of a title set's VOBs (VTS_nn_1.VOB onwards as one file), both
// inclusive.
struct SectorRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

struct Title {
  int number = 0;  // on the disc, from 1
  int titleSet = 0;
  double seconds = 0;
  int chapters = 0;
  int angles = 1;
  std::vector<AudioTrack> audio;
  // The picture as the title set stores it, and the shape it is shown at.
  int width = 0;
  int height = 0;
  int aspectWidth = 4;
  int aspectHeight = 3;
  // 25/1 (PAL) or 30000/1001 (NTSC).
  int frameRateNumerator = 0;
  int frameRateDenominator = 1;
  // Its cells in playback order; of an angle block only the first angle.
  std::vector<SectorRange> cells;
};

// A VOB file of the disc: "VTS_01_1" (a part of a title set's titles) or
// "VTS_01_0" (its menus).
struct VobFile {
  std::string name;
  int titleSet = 0;
  int part = 0;  // 0: the menus
  std::int64_t bytes = 0;
};

// Bytes of a file on disk, from `first` up to `end` (not included).
struct FileBytes {
  std::string path;
  std::int64_t first = 0;
  std::int64_t end = 0;
};

// Receives a title's or a file's bytes in whole sectors; returns false to
// stop reading.
using Sink = std::function<bool(const std::uint8_t* data, std::size_t bytes)>;

class Disc {
 public:
  // Opens a device, an image file, a folder holding VIDEO_TS, a VIDEO_TS
  // folder or its VIDEO_TS.IFO, and reads its titles. Throws DiscError.
  explicit Disc(const std::string& path);
  ~Disc();
  Disc(const Disc&) = delete;
  Disc& operator=(const Disc&) = delete;

  // The volume label (UDF, else ISO 9660), blanks trimmed; empty for a
  // folder on another file system, and where neither label is plain ASCII
  // (the library cannot read a UDF label of other letters).
  const std::string& VolumeLabel() const { return label_; }
  // Every title of the disc, in its order.
  const std::vector<Title>& Titles() const { return titles_; }
  // The title of that number; throws DiscError(NoTitle).
  const Title& GetTitle(int number) const;
  // The VOB files of the title sets (menus and titles), by title set and
  // part; the disc's own menu file VIDEO_TS.VOB is not among them.
  std::vector<VobFile> VobFiles() const;

  // Makes sure a title can be read: its VOB files are all there and its
  // first sectors read and are not scrambled. Throws DiscError.
  void CheckReadable(const Title& title) const;
  // Reads the title's cells in order into `sink`. Throws DiscError on a
  // sector that cannot be read or is scrambled.
  void ReadTitle(const Title& title, const Sink& sink) const;
  // Reads one VOB file ("VTS_01_1") whole into `sink`. Throws DiscError.
  void ReadVobFile(const std::string& name, const Sink& sink) const;

  // Where a title's sectors, or a VOB file's, lie as bytes of files on disk:
  // of the image file, or of the VOB files of the folder, in playback order,
  // neighbouring pieces joined. Other programs can then read them side by
  // side and seek in them. Empty for a disc in a drive, which is read
  // through the drive, and where a piece cannot be found.
  std::vector<FileBytes> TitleBytes(const Title& title) const;
  std::vector<FileBytes> VobFileBytes(const std::string& name) const;

 private:
  void ReadTitles();
  // Reads `ranges` of a title set's title or menu VOBs into `sink`, at most
  // `chunkSectors` at a time (by default 1 MiB).
  void ReadSectors(int titleSet, bool menus, const std::vector<SectorRange>& ranges,
                   const Sink& sink, std::size_t chunkSectors = 512) const;
  // The bytes of files that hold `ranges` of a title set's title VOBs.
  std::vector<FileBytes> TitleVobBytes(int titleSet, const std::vector<SectorRange>& ranges) const;
  // The VIDEO_TS folder of a disc that is a folder.
  std::optional<std::string> VideoTsFolder() const;

  enum class Kind { Image, Folder, Drive };

  std::string path_;
  // What libdvdread opened: the image file or device, or the folder.
  std::string root_;
  Kind kind_ = Kind::Image;
  dvd_reader_t* reader_ = nullptr;
  std::string label_;
  std::vector<Title> titles_;
  // What libdvdread said, for the text of an error.
  std::vector<std::string> log_;
};

// Whether a 2048-byte pack carries a scrambled (CSS) packet of video or
// sound.
bool IsScrambledPack(const std::uint8_t* pack);

// Seconds of a playback time as the IFO files write it: hours, minutes and
// seconds in BCD, then a byte whose two high bits tell the frame rate (1: 25,
// 3: 29.97) and whose low six bits are the frames in BCD.
double PlaybackSeconds(std::uint8_t hour, std::uint8_t minute, std::uint8_t second,
                       std::uint8_t frames);

}  // namespace platform::dvd
