/*
 * Tests OpticalDrives against a FakeDiscSystem, which builds block devices, mount lines, label
 * links and loop backings under a temporary folder and hands their locations over as SystemRoots.
 * IsoImage and UdfImage write only the descriptors that label reading needs, so small images serve
 * as disc backings. The tests cover the order of listed drives, which loop devices count as discs,
 * where volume labels come from and how escaped mount fields and udev names are decoded.
 */
#include "platform/system/OpticalDrives.h"

#include <gtest/gtest.h>

#include "tests/support/FakeDiscSystem.h"

namespace {

using platform::OpticalDrive;
using platform::OpticalDrives;
using testing_support::FakeDiscSystem;

// Sector size of both image formats; every offset below is a whole number of these.
constexpr int kSector = 2048;

// An iso9660 image holding only a primary volume descriptor.
QByteArray IsoImage(const QByteArray& label) {
  // Seventeen sectors: sectors 0 to 15 stay zero and sector 16 holds the descriptor, the first one
  // iso9660 reads.
  QByteArray image(17 * kSector, '\0');
  char* pvd = image.data() + 16 * kSector;
  pvd[0] = 1;
  memcpy(pvd + 1, "CD001", 5);
  pvd[6] = 1;
  // The label field is 32 bytes padded with spaces; leftJustified pads a shorter label and leaves
  // a longer one intact, and only 32 bytes are copied.
  memcpy(pvd + 40, label.leftJustified(32, ' ').constData(), 32);
  return image;
}

// Writes a 16-bit descriptor tag identifier little-endian into the first two bytes of `sector`.
void PutTag(QByteArray& image, int sector, quint16 tag) {
  image[sector * kSector] = char(tag & 0xff);
  image[sector * kSector + 1] = char(tag >> 8);
}

// A udf image: the anchor at sector 256 points at a descriptor sequence at
// sector 257 with a primary volume descriptor, the logical volume
// descriptor carrying `label` as UTF-16 and a terminator.
QByteArray UdfImage(const QString& label) {
  // 262 sectors reach the terminator at sector 259 with room to spare.
  QByteArray image(262 * kSector, '\0');
  PutTag(image, 256, 2);
  // The anchor's extent is four sectors starting at 257, the primary, logical volume and
  // terminator descriptors at 257 to 259; both numbers go in little-endian at offsets 16 and 20.
  const quint32 length = 4 * kSector, location = 257;
  for (int i = 0; i < 4; ++i) {
    image[256 * kSector + 16 + i] = char(length >> (8 * i));
    image[256 * kSector + 20 + i] = char(location >> (8 * i));
  }
  PutTag(image, 257, 1);
  PutTag(image, 258, 6);
  // The logical volume identifier field begins 84 bytes into its descriptor and is 128 bytes long.
  char* identifier = image.data() + 258 * kSector + 84;
  identifier[0] = 16;
  for (int i = 0; i < label.size(); ++i) {
    // Each UTF-16 unit is stored high byte first after the leading byte 16.
    identifier[1 + 2 * i] = char(label[i].unicode() >> 8);
    identifier[2 + 2 * i] = char(label[i].unicode() & 0xff);
  }
  // The last byte of the field holds the count of used bytes, leading byte included: "FAMILY"
  // gives 1 + 12 = 13.
  identifier[127] = char(1 + 2 * label.size());
  PutTag(image, 259, 8);
  return image;
}

// Optical drives come first in numeric order (sr0, sr1, sr2, sr10, not by name), each as its mount
// root when mounted and as its device when not. Then other disc-type mounts follow, each device
// once at its first mount point; the ext4 loop, the plain root disk and tmpfs are left out.
TEST(OpticalDrives, ListsOpticalDrivesByNumberThenOtherDiscMountsOnce) {
  FakeDiscSystem system;
  for (const QString name : {"sr10", "sr1", "sda", "sr0", "sr2", "loop0", "loop1"}) {
    system.AddBlockDevice(name);
  }
  system.AddMountLine("/dev/vda1 / ext4 rw 0 0");
  system.Mount(system.Device("loop1"), "/mnt/first image", "udf");
  system.Mount(system.Device("sr1"), "/media/me/MY MOVIE", "iso9660");
  system.Mount(system.Device("loop1"), "/mnt/again", "udf");
  system.Mount(system.Device("sr2"), "/", "iso9660");
  system.Mount(system.Device("loop0"), "/mnt/data", "ext4");
  system.AddMountLine("tmpfs /tmp tmpfs rw 0 0");

  const std::vector<OpticalDrive> drives = OpticalDrives(system.Roots()).List();
  std::vector<QString> roots;
  for (const OpticalDrive& drive : drives) roots.push_back(drive.root);
  // Mount roots gain a trailing delimiter, and sr2 mounted at "/" stays "/" rather than "//".
  EXPECT_EQ(roots, (std::vector<QString>{system.Device("sr0"), "/media/me/MY MOVIE/", "/",
                                         system.Device("sr10"), "/mnt/first image/"}));
  ASSERT_EQ(drives.size(), 5u);
  EXPECT_FALSE(drives[0].mounted);
  EXPECT_TRUE(drives[1].mounted);
  // The second mount of loop1 is dropped, so the entry keeps the device of the first.
  EXPECT_EQ(drives[4].device, system.Device("loop1"));
}

// A disc image set up on a loop device and not mounted stands for a disc in a
// drive that is not mounted: listed after the mounts, read through its image.
TEST(OpticalDrives, UnmountedLoopDevicesHoldingADiscImageAreListedLast) {
  // Only loop devices backed by a disc image at offset 0 and not mounted are listed, after the sr
  // drive and the mounts, in device-number order.
  FakeDiscSystem system;
  system.AddBlockDevice("sr0");
  for (const QString name : {"loop2", "loop0", "loop1", "loop3", "loop4"})
    system.AddBlockDevice(name);
  const QString iso = system.Folder().Touch("movie.iso", IsoImage("MOVIE"));
  const QString udf = system.Folder().Touch("family.img", UdfImage("FAMILY"));
  // A backing of plain bytes has neither descriptor, so loop0 is not a disc.
  system.SetLoopBacking("loop0", system.Folder().Touch("data.img", QByteArray(300 * kSector, 'x')),
                        0);
  system.SetLoopBacking("loop1", udf, 0);
  system.SetLoopBacking("loop2", iso, 0);
  system.SetLoopBacking("loop3", iso, 0);  // mounted: listed as a mount
  system.SetLoopBacking("loop4",           // at an offset: not read
                        system.Folder().Touch("offset.iso", QByteArray(4096, 'x') + IsoImage("O")),
                        4096);
  system.Mount(system.Device("loop3"), "/mnt/movie", "iso9660");

  const std::vector<OpticalDrive> drives = OpticalDrives(system.Roots()).List();
  ASSERT_EQ(drives.size(), 4u);
  EXPECT_EQ(drives[0].medium, system.Device("sr0"));
  EXPECT_EQ(drives[1].root, "/mnt/movie/");
  // A mounted entry has no medium; the medium names the backing file only for unmounted loop
  // devices, which are read through it.
  EXPECT_EQ(drives[1].medium, "");
  EXPECT_EQ(drives[2].root, system.Device("loop1"));
  EXPECT_FALSE(drives[2].mounted);
  EXPECT_EQ(drives[2].medium, udf);
  EXPECT_EQ(drives[3].root, system.Device("loop2"));
  EXPECT_EQ(drives[3].medium, iso);
}

// Both a system with no disc at all and system paths that do not exist give an empty list, not an
// error.
TEST(OpticalDrives, NoDriveAndNoDiscMountGiveAnEmptyList) {
  FakeDiscSystem system;
  system.AddBlockDevice("sda");
  system.AddMountLine("/dev/sda1 / ext4 rw 0 0");
  EXPECT_TRUE(OpticalDrives(system.Roots()).List().empty());

  platform::SystemRoots missing{"/nonexistent/mounts", "/nonexistent/sys", "/nonexistent/dev"};
  EXPECT_TRUE(OpticalDrives(missing).List().empty());
}

// The label of a mounted drive comes from the udev by-label link pointing at its device, with \xNN
// escapes decoded and the bytes read as UTF-8; a link to an unmounted drive and an unknown root
// give an empty label.
TEST(OpticalDrives, LabelComesFromTheByLabelLinkOfTheMountedDevice) {
  FakeDiscSystem system;
  system.AddBlockDevice("sr0");
  system.AddBlockDevice("sr1");
  system.Mount(system.Device("sr0"), "/media/a", "udf");
  system.AddLabelLink("OTHER", "sr1");
  system.AddLabelLink("MY\\x20MOVIE\\x2f\\xe6\\x98\\xa0", "sr0");
  const OpticalDrives drives(system.Roots());

  EXPECT_EQ(drives.VolumeLabel("/media/a/"), QString("MY MOVIE/映"));
  EXPECT_EQ(drives.VolumeLabel(system.Device("sr1")), "") << "a drive without mounted medium";
  EXPECT_EQ(drives.VolumeLabel("/media/elsewhere/"), "");
}

// A mounted loop device gets its label from the descriptor in its backing file, read at the
// backing offset. An image with neither format, or one too short to reach sector 16, gives an
// empty label.
TEST(OpticalDrives, LabelComesFromTheVolumeDescriptorOfALoopBackingFile) {
  struct Case {
    const char* name;
    QByteArray image;
    qint64 offset;
    QString expected;
  };
  const Case cases[] = {
      {"iso9660", IsoImage("HOLIDAY_2023"), 0, "HOLIDAY_2023"},
      {"iso9660 at an offset", QByteArray(4096, 'x') + IsoImage("OFFSET"), 4096, "OFFSET"},
      {"udf", UdfImage(QStringLiteral("家族 旅行")), 0, QStringLiteral("家族 旅行")},
      {"neither", QByteArray(300 * kSector, '\x55'), 0, ""},
      {"too short", QByteArray(100, '\0'), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDiscSystem system;
    system.AddBlockDevice("loop3");
    const QString image = system.Folder().Touch("disc.iso", c.image);
    system.SetLoopBacking("loop3", image, c.offset);
    system.Mount(system.Device("loop3"), "/mnt/disc", "iso9660");
    EXPECT_EQ(OpticalDrives(system.Roots()).VolumeLabel("/mnt/disc/"), c.expected);
  }
}

TEST(OpticalDrives, MountFieldsAndUdevNamesAreDecoded) {
  // Mount fields use three-digit octal escapes: \040 is a space, \011 a tab and \134 a backslash.
  EXPECT_EQ(platform::DecodeMountField("/media/a\\040b\\011c\\134d"), "/media/a b\tc\\d");
  // An escape with a non-octal digit and a lone trailing backslash stay as written.
  EXPECT_EQ(platform::DecodeMountField("/odd\\09x\\"), "/odd\\09x\\");
  // Udev labels use \x with two hex digits; an escape with bad or missing digits stays as written.
  EXPECT_EQ(platform::DecodeUdevLabel("A\\x20B\\xzz\\x2"), "A B\\xzz\\x2");
}

}  // namespace
