// The converter front's inputs that name a part of a DVD.

#include "converter/DiscInput.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "converter/ByteRangeUrl.h"

namespace {

using converter::DiscInput;
using Arguments = std::vector<std::string>;

TEST(DiscInput, TheOptionIsTakenAndTheDiscsInputFound) {
  struct Case {
    Arguments given;
    Arguments left;
    int title;
    std::string vobFile;
    std::size_t inputIndex;
  };
  const Case cases[] = {
      {{"-y", "-dvd_title", "3", "-i", "/media/DVD", "-f", "mpeg", "out.mpg"},
       {"-y", "-i", "/media/DVD", "-f", "mpeg", "out.mpg"},
       3,
       "",
       2},
      {{"-dvd_vob", "VTS_01_1", "-y", "-i", "/dev/sr0", "out.mpg"},
       {"-y", "-i", "/dev/sr0", "out.mpg"},
       0,
       "VTS_01_1",
       2},
      {{"-i", "before.mpg", "-dvd_title", "12", "-ss", "1", "-i", "disc.iso", "o.mpg"},
       {"-i", "before.mpg", "-ss", "1", "-i", "disc.iso", "o.mpg"},
       12,
       "",
       5},
  };
  for (const Case& c : cases) {
    Arguments arguments = c.given;
    // Takes the list by reference and edits it in place.
    const std::optional<DiscInput> input = converter::TakeDiscInput(arguments);
    ASSERT_TRUE(input);
    EXPECT_EQ(arguments, c.left);
    EXPECT_EQ(input->title, c.title);
    EXPECT_EQ(input->vobFile, c.vobFile);
    EXPECT_EQ(input->inputIndex, c.inputIndex);
    // The disc is the path found at inputIndex in the shortened list.
    EXPECT_EQ(input->disc, arguments[input->inputIndex]);

    converter::ReadInputFrom(arguments, *input, "pipe:7");
    Arguments piped = c.left;
    piped[c.inputIndex] = "pipe:7";
    // "-f mpeg" goes before the "-i" at inputIndex - 1, giving "-y -f mpeg -i pipe:7 -f mpeg
    // out.mpg" in the first case.
    piped.insert(piped.begin() + static_cast<std::ptrdiff_t>(c.inputIndex) - 1, {"-f", "mpeg"});
    EXPECT_EQ(arguments, piped);
  }
}

TEST(DiscInput, ALineWithoutADiscStaysAsItIs) {
  // An input path that merely begins like the option is not the option, so nothing is found and
  // nothing is changed.
  Arguments arguments = {"-y", "-i", "-dvd_title.VOB", "-f", "mpeg", "out.mpg"};
  const Arguments before = arguments;
  EXPECT_FALSE(converter::TakeDiscInput(arguments));
  EXPECT_EQ(arguments, before);
}

TEST(DiscInput, MalformedOptionsAreRefused) {
  // A missing value, title 0, a title that is not a plain number, a negative title, an empty VOB
  // name, no -i after the option, both options together, and two disc inputs.
  const Arguments cases[] = {
      {"-dvd_title"},
      {"-dvd_title", "0", "-i", "d"},
      {"-dvd_title", "2x", "-i", "d"},
      {"-dvd_title", "-1", "-i", "d"},
      {"-dvd_vob", "", "-i", "d"},
      {"-dvd_title", "1", "out.mpg"},
      {"-dvd_title", "1", "-dvd_vob", "VTS_01_1", "-i", "d"},
      {"-dvd_title", "1", "-i", "d", "-dvd_title", "2", "-i", "e"},
  };
  for (const Arguments& given : cases) {
    Arguments arguments = given;
    // The size tells which case failed.
    EXPECT_THROW(converter::TakeDiscInput(arguments), std::invalid_argument) << given.size();
  }
}

}  // namespace

// The runs over the cores must know that a disc's part named as bytes of its
// files can be opened and sought in: the files are read back from the name.
TEST(DiscInput, TheFilesOfADiscsBytesAreReadBackFromTheirName) {
  // The comma in "/d/a,b.iso" must survive the round trip, and the files come back in the order
  // they were given.
  const std::optional<std::string> joined =
      converter::JoinedUrl({converter::FileBytesUrl("/d/a,b.iso", 2048, 4096),
                            converter::FileBytesUrl("/d/VIDEO_TS/VTS_01_2.VOB", 0, 2048)});
  ASSERT_TRUE(joined);
  EXPECT_EQ(converter::FilesOfUrl(*joined),
            std::vector<std::string>({"/d/a,b.iso", "/d/VIDEO_TS/VTS_01_2.VOB"}));
  EXPECT_EQ(converter::FilesOfUrl("file:/d/a.VOB"), std::vector<std::string>({"/d/a.VOB"}));
  // A piece containing '|', the separator of the concat protocol, cannot be joined.
  EXPECT_FALSE(converter::JoinedUrl({"file:/a|b", "file:/c"}));
  // Names that are not built from file pieces yield no file list.
  for (const char* other : {"pipe:3", "concat:file:/a|pipe:3", "subfile,,start,0,end,2:/a"})
    EXPECT_FALSE(converter::FilesOfUrl(other)) << other;
}
