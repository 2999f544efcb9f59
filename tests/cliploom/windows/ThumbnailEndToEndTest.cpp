// Marks set by stepping the real preview (libmpv) and thumbnails made by the
// real lib/ffmpeg agree to the frame: clips carry their frame index as a
// barcode, read from the preview panel's picture and from the thumbnail.
#include <gtest/gtest.h>

#include <QTableWidget>

#include "cliploom/windows/UnitFormMain.h"
#include "platform/media/MpvDevice.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/VideoView.h"
#include "tests/support/Converters.h"
#include "tests/support/MediaMaker.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TemporaryCache.h"
#include "tests/support/WaitUntil.h"

namespace {

using testing_support::ClipOptions;

// One container and codec setup: `name` is the test name, `file` sets the clip's name (and so its
// extension) in the temporary folder, and `outputOptions` go to MakeClip.
struct SourceKind {
  const char* name;
  const char* file;
  QStringList outputOptions;
};

// GoogleTest uses this to print a parameter, so failure messages show only the kind's name.
void PrintTo(const SourceKind& kind, std::ostream* out) { *out << kind.name; }

// Keyframes 2 s apart at 25 frames a second.
const SourceKind kSources[] = {
    {"Mpeg1ProgramStream",
     "clip.mpg",
     {"-c:v", "mpeg1video", "-q:v", "2", "-g", "50", "-bf", "2", "-c:a", "mp2", "-f", "mpeg"}},
    {"Mpeg2ProgramStream",
     "clip.mpeg",
     {"-c:v", "mpeg2video", "-q:v", "2", "-g", "50", "-bf", "2", "-c:a", "mp2", "-f", "vob"}},
    {"Wmv", "clip.wmv", {"-c:v", "wmv2", "-q:v", "3", "-g", "50", "-c:a", "wmav2"}},
    {"Avi", "clip.avi", {"-c:v", "mpeg4", "-q:v", "3", "-g", "50", "-c:a", "mp2"}},
    // Reordered frames in AVI, which stores no showing times.
    {"AviBFramesXvidTagged",
     "clip.avi",
     {"-c:v", "mpeg4", "-vtag", "XVID", "-bf", "2", "-q:v", "3", "-g", "50", "-c:a", "mp2"}},
};

// Bundles the window with its own cache home and prompts, so each test can build one after its
// clip exists. The constructor points MovieUtility at the built converter programs, so cuts make
// real thumbnails.
class Editor {
 public:
  Editor() { window.MovieUtility->SetConverterFolder(testing_support::BuiltProgramFolder()); }

  // Double-clicks the last row, which is taken to be the file just dropped.
  void Load(const QString& clip) {
    window.DropFiles({clip});
    window.LVSorceMov->selectRow(window.LVSorceMov->rowCount() - 1);
    window.LVSorceMovDblClick();
  }

  // The frame the panel shows once its picture has stopped changing, and
  // differs from `before`.
  int ShownFrame(int before) {
    // The barcode is read only inside the picture rectangle the preview reports, not across the
    // whole panel.
    const QRect picture = window.MediaPlayerPreview->DisplayRect();
    int last = -1;
    int same = 0;
    const bool settled = testing_support::WaitUntil([&] {
      const int now = testing_support::ReadPictureBarcode(window.PanelMovPreview->grab().toImage(),
                                                          picture, 240);
      // Counts consecutive equal reads that differ from `before`, and any change resets the count
      // to 0. With before 3 and reads 7,7,7,7,7,7, `same` goes 0,1,2,3,4,5, so the sixth read
      // settles. Reads equal to `before` never count.
      same = now == last && now != before ? same + 1 : 0;
      last = now;
      return same >= 5;
    });
    // Even on timeout the last read is returned, so the walk goes on with it.
    EXPECT_TRUE(settled) << "the panel kept showing frame " << last;
    return last;
  }

  testing_support::TemporaryCache cacheHome;
  testing_support::ScriptedPrompts prompts;
  cliploom::TFormMain window{
      prompts, std::make_unique<platform::MpvDevice>(platform::MpvDevice::Options{.audio = false})};
};

class MarkedThumbnail : public ::testing::TestWithParam<SourceKind> {};

TEST_P(MarkedThumbnail, IsTheFrameThePreviewShowedAtTheStartMark) {
  testing_support::TempFolder files;
  const QString clip = files(QString::fromUtf8(GetParam().file));
  QString log;
  ASSERT_TRUE(testing_support::MakeClip(clip,
                                        {.seconds = 8,
                                         .width = 320,
                                         .height = 240,
                                         .frameBarcode = true,
                                         .outputOptions = GetParam().outputOptions},
                                        &log))
      << log.toStdString();
  Editor editor;
  auto& w = editor.window;
  editor.Load(clip);
  ASSERT_TRUE(editor.prompts.Shown().empty());
  // Stepping starts from a stopped preview. The first ShownFrame(-1) accepts any frame.
  w.pngBtnPreviewStop->click();

  // Steps forward, then some back: into the middle of a keyframe interval,
  // next to a keyframe, and across one.
  const std::pair<int, int> walks[] = {{23, 1}, {9, 2}, {44, 3}, {21, 0}};
  int shown = editor.ShownFrame(-1);
  for (const auto& [forward, back] : walks) {
    for (int i = 0; i < forward; ++i) w.pngBtnPreviewStep->click();
    for (int i = 0; i < back; ++i) w.pngBtnPreviewBack->click();
    shown = editor.ShownFrame(shown);
    // The start-mark click is expected to show one message.
    editor.prompts.ExpectMessage();
    w.pngBtnMarkStartPos->click();
    // CutStartPos is in milliseconds. The cut ends 1500 ms later, and the new joint entry lands at
    // index `count`.
    const int start = w.CutStartPos;
    SCOPED_TRACE(testing::Message() << "start mark " << start << " ms, panel frame " << shown);
    w.CutEndPos = start + 1500;
    const int count = w.JointMovInfoManager.Count();
    w.pngBtnMovCut->click();
    ASSERT_EQ(w.JointMovInfoManager.Count(), count + 1);
    const QImage thumbnail = w.JointMovInfoManager.GetJointMovInfo(count).Thumbnail;
    // The thumbnail's picture is 64×48, drawn 8 rows down. On failure, the message also gives the
    // frame a decode from the mark's time finds, to tell a preview fault from a thumbnail fault.
    EXPECT_EQ(testing_support::ReadPictureBarcode(thumbnail, QRect(0, 8, 64, 48), 240), shown)
        << "a decode from the start shows frame "
        << testing_support::FirstFrameAtOrAfter(clip, start / 1000.0).value_or(-1);
    // The add put the preview back at 0.
    shown = editor.ShownFrame(shown);
  }
}

// Test names come from each kind's `name`, which stay distinct although two kinds share the file
// name clip.avi.
INSTANTIATE_TEST_SUITE_P(Sources, MarkedThumbnail, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

// A 720×480 frame flagged 4:3 has non-square pixels. The preview must show it at 320×240, and the
// thumbnail must keep that shape.
TEST(MarkedThumbnail, AFourByThreeDiscFrameComposesAsFourByThree) {
  testing_support::TempFolder files;
  const QString clip = files("dvd.mpg");
  QString log;
  ASSERT_TRUE(testing_support::MakeClip(
      clip,
      {.seconds = 3,
       .width = 720,
       .height = 480,
       .outputOptions = {"-c:v", "mpeg2video", "-aspect", "4:3", "-c:a", "mp2", "-f", "vob"}},
      &log))
      << log.toStdString();
  Editor editor;
  editor.Load(clip);
  EXPECT_EQ(editor.window.MediaPlayerPreview->DisplayRect(), QRect(0, 0, 320, 240))
      << "the preview shows it as 4:3";
  editor.window.CutStartPos = 0;
  editor.window.CutEndPos = 1000;
  editor.window.pngBtnMovCut->click();
  ASSERT_EQ(editor.window.JointMovInfoManager.Count(), 1);
  const QImage thumbnail = editor.window.JointMovInfoManager.GetJointMovInfo(0).Thumbnail;
  // True only if all 64 pixels of the row are pure white.
  const auto white = [&](int row) {
    for (int x = 0; x < 64; ++x)
      if (thumbnail.pixel(x, row) != qRgb(255, 255, 255)) return false;
    return true;
  };
  // A 4:3 picture 64 wide is 48 tall, centred in 64 rows, so rows 0–7 and 56–63 are white bands.
  // Rows 8 and 55 are the first and last picture rows.
  for (int row : {0, 7, 56, 63}) EXPECT_TRUE(white(row)) << "row " << row;
  for (int row : {8, 55}) EXPECT_FALSE(white(row)) << "row " << row;
}

}  // namespace
