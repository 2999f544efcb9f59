/*
 * Builds test DVD material with the external tools ffmpeg, dvdauthor and genisoimage. MakeDvdClip
 * builds a lavfi picture source, adds a barcode of the frame number and one audio source per
 * sound, and encodes to a DVD target; AuthorDvd writes a dvdauthor XML file and runs dvdauthor on
 * it; MakeDiscImage packs a folder into an image. ScrambleSectors then marks packets in an
 * authored VOB file in place. The tools run through Run, which returns an empty string on success
 * and error text otherwise.
 */
#include "tests/support/DvdMaker.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "tests/support/MediaMaker.h"

namespace testing_support {
namespace {

// MediaMaker's barcode (12 bits in the bottom 16 rows, least significant on
// the left, white for 1), drawn with boxes: far quicker than its expression
// on a full DVD frame.
constexpr int kBarcodeBits = 12;
// Barcode height in rows at the bottom of the frame.
constexpr int kBarcodeRows = 16;
// Size of one DVD sector; each MPEG program stream pack in a VOB file fills exactly one.
constexpr qint64 kSector = 2048;

// Draws a black strip, then for bit b a white box b twelfths across, shown when floor((n +
// firstFrame) / 2^b) is odd, so the white boxes spell the frame number. With firstFrame 0, frame 5
// (binary 101) shows boxes 0 and 2.
QString BarcodeBoxes(int firstFrame) {
  const QString rows = QString::number(kBarcodeRows);
  QString chain = "drawbox=x=0:y=ih-" + rows + ":w=iw:h=" + rows + ":color=black:t=fill";
  for (int bit = 0; bit < kBarcodeBits; ++bit) {
    chain += QString(
                 ",drawbox=x=iw*%1/%2:y=ih-%3:w=iw/%2+1:h=%3:color=white:t=fill"
                 ":enable='mod(floor((n+%4)/%5),2)'")
                 .arg(bit)
                 .arg(kBarcodeBits)
                 .arg(kBarcodeRows)
                 .arg(firstFrame)
                 .arg(1 << bit);
  }
  return chain;
}

QString Run(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  // The program is looked up on PATH; a missing tool gives an error text instead of a failed
  // start.
  const QString found = QStandardPaths::findExecutable(program);
  if (found.isEmpty()) return program + " is not installed";
  QProcess process;
  process.setProcessEnvironment(environment);
  // Merged channels put error output into the text returned on failure.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(found, arguments);
  // Two minutes at most; a run still going then counts as failed.
  const bool finished = process.waitForFinished(120000);
  const QString output = QString::fromUtf8(process.readAll());
  const bool ok =
      finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  // An empty string means success; a failure gives the tool's output, or a short text when it
  // wrote nothing.
  return ok ? QString() : output.isEmpty() ? program + " failed" : output;
}

}  // namespace

bool MakeDvdClip(const QString& path, const DvdClipOptions& options, QString* log) {
  // PAL is 720x576 at 25 frames, or 50 fields when interlaced; NTSC is 720x480 at 30000/1001, or
  // 60000/1001.
  const QString size = options.pal ? "720x576" : "720x480";
  const QString rate = options.pal ? (options.interlaced ? "50" : "25")
                                   : (options.interlaced ? "60000/1001" : "30000/1001");
  const QString seconds = QString::number(options.seconds);
  QString picture = options.picture + "=size=" + size + ":rate=" + rate;
  if (options.interlaced) picture += ",tinterlace=mode=interleave_top,setfield=tff";
  if (options.noise) picture += ",noise=alls=30:allf=t";
  // The barcode is drawn last, after interlacing and noise, so noise cannot disturb it.
  picture += "," + BarcodeBoxes(options.firstFrame);

  QStringList arguments = {"-f", "lavfi", "-i", picture};
  for (const DvdSound& sound : options.sounds) {
    // Each sound is another lavfi input: a sine at its tone in Hz when tone is positive, silent
    // stereo otherwise, both at 48000 Hz.
    arguments << "-f"
              << "lavfi"
              << "-i"
              << (sound.tone > 0 ? QString("sine=frequency=%1:sample_rate=48000").arg(sound.tone)
                                 : QString("anullsrc=r=48000:cl=stereo"));
  }
  // Input 0 is the picture and inputs 1 to n the sounds, so audio stream i comes from input i + 1.
  arguments << "-map"
            << "0:v";
  for (size_t i = 0; i < options.sounds.size(); ++i)
    arguments << "-map" << QString("%1:a").arg(i + 1);
  arguments << "-target" << (options.pal ? "pal-dvd" : "ntsc-dvd") << "-aspect"
            << (options.wide ? "16:9" : "4:3");
  if (options.interlaced)
    arguments << "-flags"
              << "+ildct+ilme"
              << "-top"
              << "1";
  for (size_t i = 0; i < options.sounds.size(); ++i) {
    const QString stream = QString::number(i);
    arguments << "-c:a:" + stream << options.sounds[i].codec;
    // Only mp2 streams get an explicit bit rate, 192k; other codecs keep the encoder default.
    if (options.sounds[i].codec == "mp2") arguments << "-b:a:" + stream << "192k";
  }
  // Ends the clip after `seconds`, since lavfi sources never end on their own.
  arguments << "-t" << seconds << path;
  return RunFfmpeg(arguments, log);
}

QString AuthorDvd(const QString& folder, const DvdLayout& layout) {
  // One title set: each title is one program chain holding its clips in order, and chapters go on
  // the first clip only.
  QString xml =
      "<dvdauthor dest=\"" + folder.toHtmlEscaped() + "\">\n <vmgm/>\n <titleset><titles>\n";
  xml += QString("  <video format=\"%1\" aspect=\"%2\"/>\n")
             .arg(layout.pal ? "pal" : "ntsc", layout.wide ? "16:9" : "4:3");
  for (const QString& language : layout.audioLanguages)
    xml += language.isEmpty() ? "  <audio/>\n" : "  <audio lang=\"" + language + "\"/>\n";
  for (const DvdTitleLayout& title : layout.titles) {
    xml += "  <pgc>";
    for (int i = 0; i < title.clips.size(); ++i) {
      xml += "<vob file=\"" + title.clips[i].toHtmlEscaped() + "\"";
      if (i == 0 && !title.chapters.isEmpty()) xml += " chapters=\"" + title.chapters + "\"";
      xml += "/>";
    }
    xml += "</pgc>\n";
  }
  xml += " </titles></titleset>\n</dvdauthor>\n";
  // The XML file is written beside the output folder, named after it.
  const QString xmlPath = folder + ".xml";
  QFile file(xmlPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0)
    return "cannot write " + xmlPath;
  file.close();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // dvdauthor is told the video format through the VIDEO_FORMAT environment variable as well.
  environment.insert("VIDEO_FORMAT", layout.pal ? "PAL" : "NTSC");
  return Run("dvdauthor", {"-x", xmlPath}, environment);
}

QString MakeDiscImage(const QString& folder, const QString& image, const QString& label,
                      bool dvdVideo) {
  // -V sets the volume label that label reading later finds in the image.
  QStringList arguments = {"-quiet", "-input-charset", "utf-8", "-V", label, "-o", image, folder};
  // -dvd-video is prepended rather than appended so that folder stays the last argument.
  if (dvdVideo) arguments.prepend("-dvd-video");
  return Run("genisoimage", arguments);
}

// Marks the first audio, video or private-stream-1 packet of each pack from firstSector on by
// setting a bit in its scrambling-control field, writes the file back at the same size and returns
// how many packs were marked. A file that cannot be opened gives 0, and sectors not starting with
// a pack header are passed over.
int ScrambleSectors(const QString& file, int firstSector) {
  QFile vob(file);
  if (!vob.open(QIODevice::ReadWrite)) return 0;
  QByteArray bytes = vob.readAll();
  int marked = 0;
  // Only whole sectors are read; a partial last sector is left alone.
  for (qint64 pack = firstSector * kSector; pack + kSector <= bytes.size(); pack += kSector) {
    const auto at = [&](qint64 offset) { return static_cast<unsigned char>(bytes[pack + offset]); };
    if (at(0) != 0 || at(1) != 0 || at(2) != 1 || at(3) != 0xba) continue;
    // Packets start after the 14-byte pack header and the stuffing counted in the low three bits
    // of byte 13. Each step moves on by 6 plus the 16-bit packet length, and stops at a missing
    // start code or a header that would leave the sector.
    for (qint64 p = 14 + (at(13) & 7);
         p + 7 <= kSector && at(p) == 0 && at(p + 1) == 0 && at(p + 2) == 1;
         p += 6 + (at(p + 4) << 8 | at(p + 5))) {
      const int id = at(p + 3);
      if ((id >= 0xc0 && id <= 0xef) || id == 0xbd) {
        // Byte 6 of a packet holds the scrambling-control bits; ORing 0x10 sets them to 01 and
        // leaves the other flags as they are.
        bytes[pack + p + 6] = static_cast<char>(at(p + 6) | 0x10);
        ++marked;
        // Marks one packet per pack and moves on to the next sector.
        break;
      }
    }
  }
  // readAll left the position at the end, so writing from 0 replaces the contents in place.
  vob.seek(0);
  vob.write(bytes);
  return marked;
}

}  // namespace testing_support
