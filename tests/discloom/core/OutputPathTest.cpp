#include "discloom/core/OutputPath.h"

#include <gtest/gtest.h>

namespace {

TEST(OutputPath, OutputNameReplacesTheLastExtension) {
  EXPECT_EQ(discloom::OutputPathFor("/out/", "/dvd/VIDEO_TS/VTS_01_1.VOB"), "/out/VTS_01_1.mpg");
  EXPECT_EQ(discloom::OutputPathFor("/out/", "/a.b/name"), "/out/name.mpg");
  EXPECT_EQ(discloom::OutputPathFor("/out/", "/a/x.y.VOB"), "/out/x.y.mpg");
}

}  // namespace
