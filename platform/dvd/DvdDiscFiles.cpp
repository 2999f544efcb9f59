// Where a disc's titles and VOB files lie as bytes of files on disk.
#include <dvdread/dvd_reader.h>
#include <dvdread/dvd_udf.h>
#include <strings.h>

#include <cstdio>

#include "platform/dvd/DvdDisc.h"
#include "platform/dvd/FolderEntry.h"

namespace platform::dvd {
namespace {

// Bytes in one DVD sector; every sector number and sector range here is multiplied by it to give
// byte offsets.
constexpr std::int64_t kSectorBytes = DVD_VIDEO_LB_LEN;

// Builds a VOB file name from title set and part, for example title set 1 and part 2 give
// "VTS_01_2.VOB", and part 0 gives the menu file "VTS_01_0.VOB".
std::string VobName(int titleSet, int part) {
  char name[32];
  std::snprintf(name, sizeof name, "VTS_%02d_%d.VOB", titleSet, part);
  return name;
}

// Adds `piece` after `pieces`, joined to the last one where it goes on
// from it.
void Append(std::vector<FileBytes>& pieces, const FileBytes& piece) {
  // Joins only when the new piece starts exactly where the last one ends in the same file, for
  // example bytes 0 to 4096 followed by 4096 to 8192 become 0 to 8192.
  if (!pieces.empty() && pieces.back().path == piece.path && pieces.back().end == piece.first) {
    pieces.back().end = piece.end;
    return;
  }
  pieces.push_back(piece);
}

}  // namespace

std::vector<FileBytes> Disc::TitleBytes(const Title& title) const {
  return TitleVobBytes(title.titleSet, title.cells);
}

std::vector<FileBytes> Disc::VobFileBytes(const std::string& name) const {
  for (const VobFile& file : VobFiles()) {
    // Names are compared in any letter case; a name that matches no VOB file gives an empty
    // result.
    if (::strcasecmp(file.name.c_str(), name.c_str()) != 0) continue;
    const std::string fileName = VobName(file.titleSet, file.part);
    if (kind_ == Kind::Image) {
      std::uint32_t size = 0;
      // UDFFindFile gives the file's first sector in the image and 0 when it is not found; its
      // size is not used, since the length comes from the VobFile.
      const std::uint32_t start = UDFFindFile(reader_, ("/VIDEO_TS/" + fileName).c_str(), &size);
      if (start == 0) return {};
      return {{root_, start * kSectorBytes, start * kSectorBytes + file.bytes}};
    }
    if (kind_ == Kind::Folder) {
      const std::optional<std::string> folder = VideoTsFolder();
      const std::optional<std::string> path =
          folder ? FindFolderEntry(*folder, fileName, false) : std::nullopt;
      if (!path) return {};
      return {{*path, 0, file.bytes}};
    }
    return {};
  }
  return {};
}

std::vector<FileBytes> Disc::TitleVobBytes(int titleSet,
                                           const std::vector<SectorRange>& ranges) const {
  dvd_stat_t status{};
  // DVDFileStat gives the total size and the parts of the title set's title VOBs; when it fails
  // the result is empty.
  if (kind_ == Kind::Drive || DVDFileStat(reader_, titleSet, DVD_READ_TITLE_VOBS, &status) != 0)
    return {};
  std::vector<FileBytes> pieces;
  if (kind_ == Kind::Image) {
    // The title VOBs lie one after another in the image, as libdvdread
    // reads them.
    std::uint32_t size = 0;
    const std::int64_t start =
        UDFFindFile(reader_, ("/VIDEO_TS/" + VobName(titleSet, 1)).c_str(), &size);
    if (start == 0) return {};
    for (const SectorRange& range : ranges) {
      // A range that runs past the title VOBs' total size gives an empty result rather than bytes
      // of whatever follows in the image. Example: start sector 1000 and range 0 to 9 give bytes
      // 2048000 to 2068480.
      if ((std::int64_t(range.last) + 1) * kSectorBytes > status.size) return {};
      Append(pieces, {root_, (start + range.first) * kSectorBytes,
                      (start + range.last + 1) * kSectorBytes});
    }
    return pieces;
  }
  const std::optional<std::string> folder = VideoTsFolder();
  if (!folder) return {};
  std::vector<std::string> paths;
  // Takes at most nine parts, VTS_nn_1 to VTS_nn_9; a part that is not found makes the whole
  // result empty.
  for (int part = 0; part < std::min(status.nr_parts, 9); ++part) {
    const std::optional<std::string> path =
        FindFolderEntry(*folder, VobName(titleSet, part + 1), false);
    if (!path) return {};
    paths.push_back(*path);
  }
  for (const SectorRange& range : ranges) {
    std::int64_t first = std::int64_t(range.first) * kSectorBytes;
    const std::int64_t end = (std::int64_t(range.last) + 1) * kSectorBytes;
    std::int64_t partStart = 0;
    // Cuts a range where it crosses from one part into the next. Example: part 0 of 4096 bytes and
    // sectors 1 to 2 (bytes 2048 to 6144) give bytes 2048 to 4096 of part 0, then 0 to 2048 of
    // part 1.
    for (std::size_t part = 0; part < paths.size() && first < end; ++part) {
      const std::int64_t partEnd = partStart + status.parts_size[part];
      if (first < partEnd) {
        const std::int64_t pieceEnd = std::min(end, partEnd);
        Append(pieces, {paths[part], first - partStart, pieceEnd - partStart});
        first = pieceEnd;
      }
      partStart = partEnd;
    }
    // A range still unfinished after the last part makes the whole result empty.
    if (first < end) return {};
  }
  return pieces;
}

std::optional<std::string> Disc::VideoTsFolder() const {
  std::string root = root_;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  const std::size_t slash = root.find_last_of('/');
  const std::string base = slash == std::string::npos ? root : root.substr(slash + 1);
  if (::strcasecmp(base.c_str(), "VIDEO_TS") == 0) return root;
  return FindFolderEntry(root, "VIDEO_TS", true);
}

}  // namespace platform::dvd
