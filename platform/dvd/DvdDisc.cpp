/*
 * Opens a DVD-Video held in a folder, an image file or a device through libdvdread, reads its IFO
 * tables into titles with their cells, running time, picture and audio tracks, and streams the
 * sectors of a title or a named VOB file to a caller's sink. The constructor settles the root,
 * opens reader_, takes the label and reads every title once. Later calls work on titles_ and the
 * open reader_. Every read goes through ReadSectors, which range-checks all cells before reading
 * and stops on unreadable or scrambled sectors. Each failure is thrown as a DiscError naming its
 * DiscProblem.
 */
#include "platform/dvd/DvdDisc.h"

#include "platform/dvd/FolderEntry.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/dvd_udf.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace platform::dvd {
namespace {

// A DVD logical block: 2048 bytes, the unit of every sector count and sector number here.
constexpr std::size_t kSector = DVD_VIDEO_LB_LEN;
// Sectors at a title's start that CheckReadable reads and looks at: the
// first VOBUs, where scrambled video shows at once.
constexpr std::size_t kCheckedSectors = 32;
// Messages of libdvdread kept for the text of an error.
constexpr std::size_t kLogKept = 16;

// Frees an IFO handle when its Ifo goes out of scope, so the early throws of ReadTitles leave
// nothing open.
struct IfoClose {
  void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
using Ifo = std::unique_ptr<ifo_handle_t, IfoClose>;

// Closes a VOB handle on every exit from ReadSectors, including the throws inside its read loop.
struct FileClose {
  void operator()(dvd_file_t* file) const { DVDCloseFile(file); }
};
using DvdFile = std::unique_ptr<dvd_file_t, FileClose>;

// Never returns, so the code after a failed check can rely on the value it just checked.
[[noreturn]] void Fail(DiscProblem problem, const std::string& what) {
  throw DiscError(problem, what);
}

// Trailing slashes are dropped first, so "/media/dvd/VIDEO_TS/" gives "VIDEO_TS". A lone "/" is
// kept as it is.
std::string BaseName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/media/dvd/VIDEO_TS.IFO" gives "/media/dvd", "/x" gives "/", and a name without a slash gives
// ".".
std::string Parent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// What libdvdread is handed for `path`, and whether that is an image file
// or a device rather than a folder.
std::pair<std::string, bool> DiscRoot(const std::string& path) {
  // A missing or empty path fails as NotFound before libdvdread ever sees it.
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0)
    Fail(DiscProblem::NotFound, "no such file or folder: " + path);
  // A block or character device is handed over as it is and counts as an image, not a folder.
  if (S_ISBLK(status.st_mode) || S_ISCHR(status.st_mode)) return {path, true};
  if (S_ISREG(status.st_mode)) {
    // A VIDEO_TS.IFO stands for its folder.
    if (::strcasecmp(BaseName(path).c_str(), "VIDEO_TS.IFO") == 0) return {Parent(path), false};
    return {path, true};
  }
  // Anything that is neither a file, a device nor a folder is not a disc. A folder must itself be
  // named VIDEO_TS (in any case) or hold such an entry.
  if (!S_ISDIR(status.st_mode)) Fail(DiscProblem::NotDvd, "no DVD-Video on " + path);
  if (::strcasecmp(BaseName(path).c_str(), "VIDEO_TS") != 0 &&
      !FindFolderEntry(path, "VIDEO_TS", true))
    Fail(DiscProblem::NoVideoTs, "no VIDEO_TS folder in " + path);
  return {path, false};
}

// libdvdread's logging callback. `disc` is the &log_ given to DVDOpen2, so messages land in that
// Disc's log.
void Log(void* disc, dvd_logger_level_t, const char* format, va_list arguments) {
  auto& log = *static_cast<std::vector<std::string>*>(disc);
  char text[512];
  // Each message is cut to 511 characters.
  std::vsnprintf(text, sizeof text, format, arguments);
  // Only the last kLogKept messages are kept: the oldest is dropped before each new one once 16
  // are held.
  if (log.size() == kLogKept) log.erase(log.begin());
  log.emplace_back(text);
}

// Two decimal digits in one byte: 0x45 gives 4 * 10 + 5 = 45.
int Bcd(std::uint8_t value) { return (value >> 4) * 10 + (value & 0x0f); }

std::string Trimmed(const char* text) {
  std::string result(text);
  while (!result.empty() && (result.back() == ' ' || result.back() == '\0')) result.pop_back();
  return result;
}

// A volume label the disc library can pass on as it is written: printable
// ASCII. It reads a UDF label written in 16-bit characters (a Japanese one,
// say) byte by byte, which gives letters that were never there.
bool IsPlainLabel(const std::string& label) {
  return !label.empty() &&
         std::all_of(label.begin(), label.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

AudioTrack TrackFor(const audio_attr_t& attributes, int streamNumber) {
  AudioTrack track;
  // The stored count is one less than the number of channels: a stored 5 gives 6 channels.
  track.channels = attributes.channels + 1;
  switch (attributes.audio_format) {
    case 0:
      track.codec = "ac3";
      // The ID is the format's base plus the stream number from the audio control word. AC-3
      // stream 2 gives 0x82. Formats not listed fall back to the AC-3 base.
      track.streamId = 0x80 + streamNumber;
      break;
    case 2:
    case 3:
      track.codec = "mpeg";
      track.streamId = 0x1c0 + streamNumber;
      break;
    case 4:
      track.codec = "lpcm";
      track.streamId = 0xa0 + streamNumber;
      break;
    case 6:
      track.codec = "dts";
      track.streamId = 0x88 + streamNumber;
      break;
    default:
      track.codec = "unknown";
      track.streamId = 0x80 + streamNumber;
      break;
  }
  const char first = static_cast<char>(attributes.lang_code >> 8);
  const char second = static_cast<char>(attributes.lang_code & 0xff);
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // A language is taken only when lang_type is 1 and both bytes are letters. It is lowered by
  // setting bit 0x20, so "EN" becomes "en".
  if (attributes.lang_type == 1 && letter(first) && letter(second)) {
    track.language = {static_cast<char>(first | 0x20), static_cast<char>(second | 0x20)};
  }
  return track;
}

// The picture of a title set: stored size, display aspect, frame rate.
void SetPicture(Title& title, const video_attr_t& video) {
  // video_format 1 picks 25 fps and 576 lines; any other value picks 30000/1001 fps and 480 lines.
  const bool pal = video.video_format == 1;
  title.frameRateNumerator = pal ? 25 : 30000;
  title.frameRateDenominator = pal ? 1 : 1001;
  const int fullHeight = pal ? 576 : 480;
  static constexpr int kWidths[] = {720, 704, 352, 352};
  // picture_size selects the width, and only size 3 also halves the height: on a 480-line disc
  // that gives 352x240.
  title.width = kWidths[video.picture_size & 3];
  title.height = video.picture_size == 3 ? fullHeight / 2 : fullHeight;
  // Only display_aspect_ratio 3 gives 16:9; every other value gives 4:3.
  const bool wide = video.display_aspect_ratio == 3;
  title.aspectWidth = wide ? 16 : 4;
  title.aspectHeight = wide ? 9 : 3;
}

}  // namespace

double PlaybackSeconds(std::uint8_t hour, std::uint8_t minute, std::uint8_t second,
                       std::uint8_t frames) {
  // The top two bits of the frame byte give the rate and its low six bits the BCD frame count.
  // Hour 0x01, minute 0x23, second 0x45 and frame byte 0xD5 (rate 3, 15 frames) give 3600 + 1380 +
  // 45 + 15 * 1001 / 30000 = 5025.5005. Other rates add no frames.
  double seconds = Bcd(hour) * 3600.0 + Bcd(minute) * 60.0 + Bcd(second);
  const int rate = frames >> 6;
  if (rate == 1) seconds += Bcd(frames & 0x3f) / 25.0;
  if (rate == 3) seconds += Bcd(frames & 0x3f) * 1001.0 / 30000.0;
  return seconds;
}

bool IsScrambledPack(const std::uint8_t* pack) {
  // Only a sector that opens with an MPEG pack start code is looked at; anything else counts as
  // unscrambled.
  if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xba) return false;
  if ((pack[4] & 0xc0) != 0x40) return false;  // an MPEG-1 pack has no scrambling bits
  // The pack header is 14 bytes plus the stuffing length held in the low three bits of byte 13.
  std::size_t at = 14 + (pack[13] & 7);
  // The loop stays while byte at + 6 still lies in the sector and a packet start code follows. It
  // walks past packets that carry no audio or video by their 16-bit length.
  while (at + 7 <= kSector && pack[at] == 0 && pack[at + 1] == 0 && pack[at + 2] == 1) {
    const int id = pack[at + 3];
    const bool media = (id >= 0xc0 && id <= 0xef) || id == 0xbd;
    // The first audio, video or private-stream packet decides: its flags byte must carry the '10'
    // marker and nonzero scrambling bits.
    if (media) return (pack[at + 6] & 0xc0) == 0x80 && (pack[at + 6] & 0x30) != 0;
    at += 6 + (std::size_t(pack[at + 4]) << 8 | pack[at + 5]);
  }
  return false;
}

Disc::Disc(const std::string& path) : path_(path) {
  const auto [root, image] = DiscRoot(path);
  root_ = root;
  struct stat status {};
  // A folder root is a Folder. A non-folder root that is a regular file is an Image, and any other
  // one, such as a device, is a Drive.
  kind_ = !image                                                          ? Kind::Folder
          : ::stat(root.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? Kind::Image
                                                                          : Kind::Drive;
  static const dvd_logger_cb logger = {Log};
  // The log vector is passed as the callback's opaque pointer. This is what lets the error below
  // quote libdvdread's last message.
  reader_ = DVDOpen2(&log_, &logger, root.c_str());
  if (!reader_) {
    Fail(DiscProblem::Unreadable,
         "cannot open the disc " + path + (log_.empty() ? std::string() : ": " + log_.back()));
  }
  // From here reader_ is open but the destructor will not run if the constructor throws, so the
  // catch below closes it before rethrowing.
  try {
    std::uint32_t size = 0;
    // On an image or device the IFO is looked for through UDF; a zero result means it is not
    // there.
    if (image && UDFFindFile(reader_, "/VIDEO_TS/VIDEO_TS.IFO", &size) == 0)
      Fail(DiscProblem::NotDvd, "no DVD-Video on " + path);
    char name[33] = {};
    unsigned char set[128];
    // The UDF label is tried first and the ISO one second. A label that fails IsPlainLabel is
    // skipped, and label_ is left as it was when neither passes.
    if (DVDUDFVolumeInfo(reader_, name, sizeof name, set, sizeof set) == 0 &&
        IsPlainLabel(Trimmed(name))) {
      label_ = Trimmed(name);
    } else if (DVDISOVolumeInfo(reader_, name, sizeof name, set, sizeof set) == 0 &&
               IsPlainLabel(Trimmed(name))) {
      label_ = Trimmed(name);
    }
    ReadTitles();
  } catch (...) {
    DVDClose(reader_);
    throw;
  }
}

Disc::~Disc() { DVDClose(reader_); }

void Disc::ReadTitles() {
  const auto damaged = [this](const std::string& what) {
    Fail(DiscProblem::DamagedInfo, "damaged DVD information on " + path_ + ": " + what);
  };
  // IFO 0 is the disc's video manager, which lists every title and the set it lives in.
  const Ifo manager(ifoOpen(reader_, 0));
  if (!manager || !manager->tt_srpt || !manager->vmgi_mat) damaged("VIDEO_TS.IFO");
  std::map<int, Ifo> titleSets;
  const int setCount = manager->vmgi_mat->vmg_nr_of_title_sets;
  for (int index = 0; index < manager->tt_srpt->nr_of_srpts; ++index) {
    const title_info_t& info = manager->tt_srpt->title[index];
    const std::string where = "title " + std::to_string(index + 1);
    if (info.title_set_nr < 1 || info.title_set_nr > setCount) damaged(where);
    // Each title set's IFO is opened once and kept in the map for the other titles of that set.
    Ifo& set = titleSets[info.title_set_nr];
    if (!set) set.reset(ifoOpen(reader_, info.title_set_nr));
    if (!set || !set->vtsi_mat || !set->vts_ptt_srpt || !set->vts_pgcit) damaged(where);
    if (info.vts_ttn < 1 || info.vts_ttn > set->vts_ptt_srpt->nr_of_srpts) damaged(where);
    const ttu_t& parts = set->vts_ptt_srpt->title[info.vts_ttn - 1];

    Title title;
    title.number = index + 1;
    title.titleSet = info.title_set_nr;
    title.chapters = parts.nr_of_ptts;
    title.angles = std::max<int>(1, info.nr_of_angles);
    SetPicture(title, set->vtsi_mat->vts_video_attr);
    std::set<std::pair<int, int>> programsSeen;
    const pgc_t* firstChain = nullptr;
    for (int part = 0; part < parts.nr_of_ptts; ++part) {
      const ptt_info_t& chapter = parts.ptt[part];
      if (chapter.pgcn < 1 || chapter.pgcn > set->vts_pgcit->nr_of_pgci_srp) damaged(where);
      const pgc_t* chain = set->vts_pgcit->pgci_srp[chapter.pgcn - 1].pgc;
      if (!chain || !chain->program_map || !chain->cell_playback) damaged(where);
      if (chapter.pgn < 1 || chapter.pgn > chain->nr_of_programs) damaged(where);
      // A program reached by two chapters is read only once, so its cells and seconds are not
      // counted twice.
      if (!programsSeen.insert({chapter.pgcn, chapter.pgn}).second) continue;
      if (!firstChain) firstChain = chain;
      const int firstCell = chain->program_map[chapter.pgn - 1];
      // A program runs from its first cell to the cell before the next program's start. The last
      // program runs to the chain's last cell.
      const int lastCell = chapter.pgn < chain->nr_of_programs ? chain->program_map[chapter.pgn] - 1
                                                               : chain->nr_of_cells;
      if (firstCell < 1 || lastCell < firstCell || lastCell > chain->nr_of_cells) damaged(where);
      for (int cell = firstCell; cell <= lastCell; ++cell) {
        const cell_playback_t& playback = chain->cell_playback[cell - 1];
        // Of an angle block only its first cell, the first angle, plays.
        if (playback.block_type == BLOCK_TYPE_ANGLE_BLOCK &&
            playback.block_mode != BLOCK_MODE_FIRST_CELL)
          continue;
        if (playback.last_sector < playback.first_sector) damaged(where);
        title.cells.push_back({playback.first_sector, playback.last_sector});
        const dvd_time_t& time = playback.playback_time;
        title.seconds += PlaybackSeconds(time.hour, time.minute, time.second, time.frame_u);
      }
    }
    // A title whose chapters give no chain has nothing to play and counts as damaged.
    if (!firstChain) damaged(where);
    const vtsi_mat_t& attributes = *set->vtsi_mat;
    // At most eight audio streams are looked at, each through the first chain's control word.
    for (int stream = 0; stream < std::min<int>(attributes.nr_of_vts_audio_streams, 8); ++stream) {
      const std::uint16_t control = firstChain->audio_control[stream];
      if (!(control & 0x8000)) continue;  // not in this title
      // Bits 8 to 10 of the control word give the stream number used for the track's ID: 0x8200 is
      // present with number 2.
      title.audio.push_back(TrackFor(attributes.vts_audio_attr[stream], (control >> 8) & 7));
    }
    titles_.push_back(std::move(title));
  }
}

const Title& Disc::GetTitle(int number) const {
  // Title numbers start at 1, as on the disc.
  if (number < 1 || number > static_cast<int>(titles_.size()))
    Fail(DiscProblem::NoTitle, "the disc has no title " + std::to_string(number) + ": " + path_);
  return titles_[static_cast<std::size_t>(number - 1)];
}

std::vector<VobFile> Disc::VobFiles() const {
  std::set<int> sets;
  for (const Title& title : titles_) sets.insert(title.titleSet);
  std::vector<VobFile> files;
  for (const int set : sets) {
    char name[32];
    dvd_stat_t status{};
    // A set's menu VOB is listed as part 0 only when it has bytes. Title VOBs follow as parts 1 to
    // 9 at most, so set 3 part 2 is "VTS_03_2", without ".VOB".
    if (DVDFileStat(reader_, set, DVD_READ_MENU_VOBS, &status) == 0 && status.size > 0) {
      std::snprintf(name, sizeof name, "VTS_%02d_0", set);
      files.push_back({name, set, 0, status.size});
    }
    if (DVDFileStat(reader_, set, DVD_READ_TITLE_VOBS, &status) != 0) continue;
    for (int part = 0; part < std::min(status.nr_parts, 9); ++part) {
      std::snprintf(name, sizeof name, "VTS_%02d_%d", set, part + 1);
      files.push_back({name, set, part + 1, status.parts_size[part]});
    }
  }
  return files;
}

void Disc::CheckReadable(const Title& title) const {
  // Every cell must lie in the title set's VOB files; only the first chunk
  // of sectors is read and looked at.
  ReadSectors(
      title.titleSet, false, title.cells, [](const std::uint8_t*, std::size_t) { return false; },
      kCheckedSectors);
}

void Disc::ReadTitle(const Title& title, const Sink& sink) const {
  ReadSectors(title.titleSet, false, title.cells, sink);
}

void Disc::ReadVobFile(const std::string& name, const Sink& sink) const {
  for (const VobFile& file : VobFiles()) {
    if (::strcasecmp(file.name.c_str(), name.c_str()) != 0) continue;
    // Bytes past the last whole sector are not read. A file shorter than one sector reads nothing
    // and is not an error.
    const auto sectors = static_cast<std::uint32_t>(file.bytes / kSector);
    if (sectors == 0) return;
    std::uint32_t first = 0;
    if (file.part > 0) {
      dvd_stat_t status{};
      if (DVDFileStat(reader_, file.titleSet, DVD_READ_TITLE_VOBS, &status) != 0)
        Fail(DiscProblem::MissingVob, "a VOB file is missing: " + name + " on " + path_);
      // Title VOBs are opened as one run of sectors, so a part starts after all earlier parts.
      // With parts of 1 GiB each, part 3 starts at 2 * 524288 = 1048576.
      for (int part = 0; part + 1 < file.part; ++part)
        first += static_cast<std::uint32_t>(status.parts_size[part] / kSector);
    }
    ReadSectors(file.titleSet, file.part == 0, {{first, first + sectors - 1}}, sink);
    return;
  }
  // A name no VOB file matches, compared without regard to case, fails only after every file has
  // been tried.
  Fail(DiscProblem::NoTitle, "the disc has no " + name + ".VOB: " + path_);
}

void Disc::ReadSectors(int titleSet, bool menus, const std::vector<SectorRange>& ranges,
                       const Sink& sink, std::size_t chunkSectors) const {
  const DvdFile file(
      DVDOpenFile(reader_, titleSet, menus ? DVD_READ_MENU_VOBS : DVD_READ_TITLE_VOBS));
  const std::string set = "title set " + std::to_string(titleSet) + " of " + path_;
  if (!file) Fail(DiscProblem::MissingVob, "a VOB file is missing: none of " + set + " is there");
  const ssize_t size = DVDFileSize(file.get());
  // Every range is checked against the VOB size before the first read, so a cell beyond the files
  // fails before the sink gets any data.
  for (const SectorRange& range : ranges) {
    if (size < 0 || range.last >= static_cast<std::uint64_t>(size)) {
      Fail(DiscProblem::MissingVob, "a VOB file is missing: sector " + std::to_string(range.last) +
                                        " of " + set + " lies beyond its VOB files");
    }
  }
  std::vector<std::uint8_t> buffer(chunkSectors * kSector);
  for (const SectorRange& range : ranges) {
    for (std::uint64_t sector = range.first; sector <= range.last;) {
      const std::size_t count =
          std::min<std::uint64_t>(chunkSectors, std::uint64_t(range.last) - sector + 1);
      const ssize_t read =
          DVDReadBlocks(file.get(), static_cast<int>(sector), count, buffer.data());
      // A short read is an error rather than a partial chunk, so the sink only ever gets whole
      // chunks.
      if (read != static_cast<ssize_t>(count)) {
        Fail(DiscProblem::ReadError,
             "DVD read error at sector " + std::to_string(sector) + " of " + set);
      }
      for (std::size_t at = 0; at < count; ++at) {
        if (IsScrambledPack(buffer.data() + at * kSector)) {
          Fail(DiscProblem::Encrypted, "the DVD is encrypted (CSS): sector " +
                                           std::to_string(sector + at) + " of " + set +
                                           " is scrambled");
        }
      }
      // The sink's false ends all reading at once, including any ranges not yet reached.
      if (!sink(buffer.data(), count * kSector)) return;
      sector += count;
    }
  }
}

}  // namespace platform::dvd
