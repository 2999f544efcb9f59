/*
 * Finds the drives a disc can be read from by joining the mount table with the sr and loop block
 * devices in the sys tree. It also reads volume labels, from the udev by-label links or straight
 * from the iso9660 and udf descriptors on the medium. List and VolumeLabel reread the mount table
 * on every call, so nothing is kept between calls. SystemRoots decides where each of these sources
 * is read, so the same code runs on a fake tree.
 */
#include "platform/system/OpticalDrives.h"

#include "common/PathNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/system/ShellFolders.h"

namespace platform {
namespace {

// Descriptor positions are sector numbers times this size: the iso9660 descriptor at sector 16
// starts at byte 32768, and the udf anchor at sector 256 starts at byte 524288.
constexpr qint64 kSectorSize = 2048;

struct MountEntry {
  QString source;
  QString mountPoint;
  QString type;
};

bool IsDiscFileSystem(const QString& type) {
  return type == QLatin1String("iso9660") || type == QLatin1String("udf");
}

// The iso9660 and udf entries of the mount table, in its order.
std::vector<MountEntry> ReadDiscMounts(const QString& mountTable) {
  std::vector<MountEntry> entries;
  QFile file(mountTable);
  if (!file.open(QIODevice::ReadOnly)) return entries;
  while (!file.atEnd()) {
    // simplified() folds runs of blanks and drops the line end, so split(' ') yields device, mount
    // point, type and the rest; blanks inside a field stay escaped as \040 until DecodeMountField.
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    // Lines with fewer than three fields, such as an empty line, are skipped.
    if (fields.size() < 3) continue;
    MountEntry entry{DecodeMountField(fields[0]), DecodeMountField(fields[1]),
                     QString::fromUtf8(fields[2])};
    if (IsDiscFileSystem(entry.type)) entries.push_back(std::move(entry));
  }
  return entries;
}

// Two device paths name the same device when they are equal or resolve to
// the same file (a mount table may name a device through a link).
bool SameDevice(const QString& a, const QString& b) {
  if (a == b) return true;
  // canonicalFilePath is empty for a path that does not exist, so two missing paths never count as
  // the same device.
  const QString canonicalA = QFileInfo(a).canonicalFilePath();
  return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// The block device names of a kind (sr0, sr1, ... or loop0, loop1, ...) by
// number.
QStringList NumberedDeviceNames(const QString& sysRoot, const QString& kind) {
  // The anchors make the whole name match: for kind sr, "sr12" gives number 12, while "sr" or
  // "sr1p2" give nothing.
  const QRegularExpression pattern(QStringLiteral("^") + kind + QStringLiteral("(\\d+)$"));
  std::vector<std::pair<int, QString>> numbered;
  const QStringList names =
      QDir(sysRoot + QStringLiteral("/block")).entryList(QDir::AllEntries | QDir::System);
  for (const QString& name : names) {
    const QRegularExpressionMatch match = pattern.match(name);
    if (match.hasMatch()) numbered.emplace_back(match.captured(1).toInt(), name);
  }
  // The pairs sort by number first, so sr2 comes before sr10, unlike a text sort.
  std::sort(numbered.begin(), numbered.end());
  QStringList sorted;
  for (const auto& entry : numbered) sorted << entry.second;
  return sorted;
}

QByteArray ReadAt(QFile& file, qint64 position, qint64 length) {
  // A failed seek or a short file gives an empty or short array, and every caller checks the size
  // before reading fields.
  if (!file.seek(position)) return QByteArray();
  return file.read(length);
}

quint32 LittleEndian32(const QByteArray& bytes, int at) {
  return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
         quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
}

quint16 LittleEndian16(const QByteArray& bytes, int at) {
  return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

// Drops trailing blanks and NUL characters, the padding of fixed-width label fields.
QString TrimTrailing(QString text) {
  while (!text.isEmpty() && (text.back() == u' ' || text.back() == QChar(0))) text.chop(1);
  return text;
}

// The primary volume descriptor sits at sector 16; its volume identifier is
// 32 characters at offset 40, padded with blanks.
QString Iso9660Label(QFile& file, qint64 offset) {
  const QByteArray sector = ReadAt(file, offset + 16 * kSectorSize, kSectorSize);
  // Byte 0 must be type 1 and bytes 1 to 5 the standard identifier. 72 bytes is the least that
  // holds the identifier at offset 40 plus its 32 characters. Anything else, including a short
  // read, means no label.
  if (sector.size() < 72 || sector[0] != 1 || sector.mid(1, 5) != "CD001") return QString();
  return TrimTrailing(QString::fromUtf8(sector.mid(40, 32)));
}

// A udf "dstring": a compression id (8: one byte a character, 16: UTF-16
// big-endian), the characters, and the used length in the last byte.
QString DecodeDString(const QByteArray& field) {
  // The used length counts the id byte and is capped at the field's size minus one. Example: id 8
  // with a last byte of 5 gives the 4 characters at indexes 1 to 4.
  const int used = std::min<int>(quint8(field.back()), field.size() - 1);
  if (used < 1) return QString();
  const QByteArray chars = field.mid(1, used - 1);
  if (field[0] == 8) return TrimTrailing(QString::fromLatin1(chars));
  if (field[0] == 16) {
    QString text;
    // Each pair of bytes is one UTF-16 code unit, high byte first; an odd last byte is dropped.
    for (int i = 0; i + 1 < chars.size(); i += 2) {
      text += QChar(char16_t(quint8(chars[i]) << 8 | quint8(chars[i + 1])));
    }
    return TrimTrailing(text);
  }
  return QString();
}

// The anchor at sector 256 points at the main volume descriptor sequence;
// its logical volume descriptor (tag 6) holds the identifier at offset 84.
QString UdfLabel(QFile& file, qint64 offset) {
  constexpr quint16 kAnchorTag = 2, kLogicalVolumeTag = 6, kTerminatorTag = 8;
  constexpr quint32 kMostDescriptors = 64;
  const QByteArray anchor = ReadAt(file, offset + 256 * kSectorSize, kSectorSize);
  // 24 bytes cover the tag and the main sequence's extent: its length in bytes at offset 16 and
  // its first sector at 20.
  if (anchor.size() < 24 || LittleEndian16(anchor, 0) != kAnchorTag) return QString();
  const quint32 length = LittleEndian32(anchor, 16);
  const quint32 location = LittleEndian32(anchor, 20);
  // The extent's byte length becomes a sector count capped at 64: a 32768-byte extent gives 16
  // sectors, and a huge or corrupt length still reads at most 64.
  const quint32 count = std::min<quint32>(length / kSectorSize, kMostDescriptors);
  for (quint32 i = 0; i < count; ++i) {
    const QByteArray sector =
        ReadAt(file, offset + (qint64(location) + i) * kSectorSize, kSectorSize);
    // 212 = 84 + 128 reaches the end of the logical volume identifier; a short read ends the
    // search without a label.
    if (sector.size() < 212) return QString();
    const quint16 tag = LittleEndian16(sector, 0);
    if (tag == kLogicalVolumeTag) return DecodeDString(sector.mid(84, 128));
    if (tag == kTerminatorTag) break;
  }
  return QString();
}

QString ReadSysValue(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  // trimmed() drops the newline that ends a sys value.
  return QString::fromUtf8(file.readAll()).trimmed();
}

}  // namespace

OpticalDrives::OpticalDrives(SystemRoots roots) : roots_(std::move(roots)) {}

std::vector<OpticalDrive> OpticalDrives::List() const {
  std::vector<MountEntry> mounts = ReadDiscMounts(roots_.mountTable);
  // claimed runs parallel to mounts and marks entries already shown, so the second pass lists only
  // mounts of devices not yet seen.
  std::vector<bool> claimed(mounts.size(), false);
  // Marks every mount of `device`, so that the device is listed once.
  const auto claim = [&](const QString& device) {
    for (std::size_t i = 0; i < mounts.size(); ++i) {
      if (!claimed[i] && SameDevice(mounts[i].source, device)) claimed[i] = true;
    }
  };

  std::vector<OpticalDrive> drives;
  for (const QString& name : NumberedDeviceNames(roots_.sys, QStringLiteral("sr"))) {
    const QString device = roots_.dev + u'/' + name;
    // The first mount of the drive in table order gives its root; claim below hides its later
    // mounts.
    const auto mount = std::find_if(mounts.begin(), mounts.end(), [&](const MountEntry& entry) {
      return SameDevice(entry.source, device);
    });
    if (mount != mounts.end()) {
      drives.push_back({common::WithTrailingDelimiter(mount->mountPoint), device, true});
    } else {
      // An unmounted drive uses its device path both as root and as the medium a reader opens.
      drives.push_back({device, device, false, device});
    }
    claim(device);
  }
  // The remaining mounts belong to devices other than sr*; claiming each source hides that
  // device's later mounts, so it shows once, at its first mount point.
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    if (claimed[i]) continue;
    drives.push_back({common::WithTrailingDelimiter(mounts[i].mountPoint), mounts[i].source, true});
    claim(mounts[i].source);
  }
  // A disc image set up on a loop device but not mounted stands for a disc in
  // a drive that is not mounted; it is read through its image.
  for (const QString& name : NumberedDeviceNames(roots_.sys, QStringLiteral("loop"))) {
    const QString device = roots_.dev + u'/' + name;
    const QString loop = roots_.sys + QStringLiteral("/block/") + name + QStringLiteral("/loop/");
    const QString backing = ReadSysValue(loop + QStringLiteral("backing_file"));
    const bool mounted = std::any_of(mounts.begin(), mounts.end(), [&](const MountEntry& entry) {
      return SameDevice(entry.source, device);
    });
    // Skipped are loop devices with no backing file, those already listed through a mount, and
    // those set up at a nonzero offset into their image; the image is then checked from its start.
    if (backing.isEmpty() || mounted || ReadSysValue(loop + QStringLiteral("offset")).toLongLong())
      continue;
    if (HasDiscFileSystem(backing)) drives.push_back({device, device, false, backing});
  }
  return drives;
}

QString OpticalDrives::VolumeLabel(const QString& root) const {
  // A match needs the root in the form List returns, the mount point with its trailing delimiter.
  const std::vector<MountEntry> mounts = ReadDiscMounts(roots_.mountTable);
  const auto mount = std::find_if(mounts.begin(), mounts.end(), [&](const MountEntry& entry) {
    return common::WithTrailingDelimiter(entry.mountPoint) == root;
  });
  if (mount == mounts.end()) return QString();

  const QDir byLabel(roots_.dev + QStringLiteral("/disk/by-label"));
  for (const QString& name :
       byLabel.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    // Each by-label entry is a link named after a label; the one that resolves to the mount's
    // source gives the label, its udev escapes decoded.
    if (SameDevice(byLabel.filePath(name), mount->source)) {
      return DecodeUdevLabel(QFile::encodeName(name));
    }
  }

  // A loop device's medium is its backing file, which the user can usually
  // read even where the device itself is closed to them.
  QString medium = mount->source;
  qint64 offset = 0;
  const QString loop = roots_.sys + QStringLiteral("/block/") +
                       QFileInfo(mount->source).fileName() + QStringLiteral("/loop/");
  const QString backing = ReadSysValue(loop + QStringLiteral("backing_file"));
  // An empty backing file means the source is no set-up loop device, so the device itself is read
  // from offset 0.
  if (!backing.isEmpty()) {
    medium = backing;
    // The offset is where the file system starts inside the image; a missing value reads as 0.
    offset = ReadSysValue(loop + QStringLiteral("offset")).toLongLong();
  }
  return ReadVolumeDescriptorLabel(medium, offset);
}

QString DecodeMountField(const QByteArray& field) {
  QByteArray bytes;
  for (int i = 0; i < field.size(); ++i) {
    // An escape is a backslash and exactly three octal digits: "\040" becomes byte 32, a blank. A
    // backslash without them is kept as it is.
    const QByteArray digits = field.mid(i + 1, 3);
    const bool octal = digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char c) {
                         return c >= '0' && c <= '7';
                       });
    if (field[i] == '\\' && octal) {
      bytes += char(digits.toInt(nullptr, 8));
      // Skips the three digits; the loop's own increment skips the backslash.
      i += 3;
      continue;
    }
    bytes += field[i];
  }
  return QFile::decodeName(bytes);
}

QString DecodeUdevLabel(const QByteArray& name) {
  QByteArray bytes;
  for (int i = 0; i < name.size(); ++i) {
    // "\x" and two hex digits give one byte, so "\x20" becomes 32. i += 3 skips the x and the
    // digits, and the loop's increment skips the backslash.
    const QByteArray digits = name.mid(i + 2, 2);
    const bool hex = digits.size() == 2 && std::all_of(digits.begin(), digits.end(), [](char c) {
                       return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                     });
    if (name[i] == '\\' && name.mid(i + 1, 1) == "x" && hex) {
      bytes += char(digits.toInt(nullptr, 16));
      i += 3;
      continue;
    }
    bytes += name[i];
  }
  return QString::fromUtf8(bytes);
}

bool HasDiscFileSystem(const QString& path, qint64 offset) {
  constexpr quint16 kAnchorTag = 2;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray descriptor = ReadAt(file, offset + 16 * kSectorSize, 6);
  // Only the identifier is compared here, not the descriptor type.
  if (descriptor.size() == 6 && descriptor.mid(1, 5) == "CD001") return true;
  const QByteArray anchor = ReadAt(file, offset + 256 * kSectorSize, 2);
  // Otherwise a udf anchor tag (2) at sector 256 marks a udf file system.
  return anchor.size() == 2 && LittleEndian16(anchor, 0) == kAnchorTag;
}

QString ReadVolumeDescriptorLabel(const QString& path, qint64 offset) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const QString iso = Iso9660Label(file, offset);
  // An iso9660 identifier that is empty, or only blanks, falls back to the udf logical volume
  // identifier.
  return iso.isEmpty() ? UdfLabel(file, offset) : iso;
}

}  // namespace platform
