// lib/ffmpeg: takes the converter command lines of both programs, rewrites
// them for today's ffmpeg and replaces itself with the system's ffmpeg, so that
// output, exit code and signals pass through untouched. An input that names a
// part of a DVD (DiscInput.h) is read by a child process into a pipe first. A
// joint job's joined file is read as its parts (JointParts.h). A one-frame
// picture it makes itself where it can, without starting ffmpeg, and a long
// conversion it spreads over the cores (SegmentPlan.h).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "converter/ArgumentRewrite.h"
#include "converter/DiscInput.h"
#include "converter/DiscReader.h"
#include "converter/FramePicture.h"
#include "converter/JointParts.h"
#include "converter/JointPartsProbe.h"
#include "converter/SegmentedConversion.h"
#include "converter/StartProbe.h"
#include "converter/TitleSpanProbe.h"

namespace {

// Runs a long conversion over the cores (SegmentedConversion.h); nullopt
// when the line is ffmpeg's alone.
std::optional<int> RunOverCores(const std::vector<std::string>& arguments,
                                const std::string& ffmpeg) {
  const std::optional<converter::SegmentedConversion> conversion =
      converter::PlanSegmentedConversion(arguments);
  if (!conversion) return std::nullopt;
  return converter::RunSegmentedConversion(*conversion, ffmpeg);
}

}  // namespace

int main(int argc, char** argv) {
  const char* fromEnvironment = std::getenv("LOOM_FFMPEG");
  const std::string ffmpeg =
      fromEnvironment && *fromEnvironment ? fromEnvironment : LOOM_SYSTEM_FFMPEG;

  std::vector<std::string> given(argv + 1, argv + argc);
  std::optional<converter::DiscInput> disc;
  try {
    disc = converter::TakeDiscInput(given);
    if (disc) {
      // A disc in an image or a folder can be read by several runs straight
      // from its files; otherwise the reader child hands it on.
      if (const std::optional<std::string> onFiles = converter::DiscPartOnFiles(*disc)) {
        std::vector<std::string> fromFiles = given;
        converter::ReadInputFrom(fromFiles, *disc, *onFiles);
        if (const std::optional<int> exitCode = RunOverCores(
                converter::RewriteArguments(fromFiles, converter::StartLookup()), ffmpeg))
          return *exitCode;
      }
      converter::ReadInputFrom(given, *disc,
                               "pipe:" + std::to_string(converter::StartDiscReader(*disc)));
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "lib/ffmpeg: %s\n", error.what());
    return 1;
  }
  // A pipe cannot be probed for a start point without losing what is read.
  std::vector<std::string> arguments =
      disc ? converter::RewriteArguments(given, converter::StartLookup())
           : converter::RewriteArguments(
                 converter::RewriteJointJob(given, converter::ProbeJointParts),
                 converter::ProbeStart, converter::ProbeTitleSpan);
  if (!disc) {
    if (const std::optional<int> status = converter::WriteFramePicture(arguments)) return *status;
    // A long conversion may run on every core, in runs of its own; every
    // other line is ffmpeg's alone.
    if (const std::optional<int> exitCode = RunOverCores(arguments, ffmpeg)) return *exitCode;
  }
  std::vector<char*> execArguments;
  execArguments.push_back(const_cast<char*>(ffmpeg.c_str()));
  for (std::string& argument : arguments) execArguments.push_back(argument.data());
  execArguments.push_back(nullptr);

  ::execv(ffmpeg.c_str(), execArguments.data());
  std::fprintf(stderr, "lib/ffmpeg: cannot run %s: %s\n", ffmpeg.c_str(), std::strerror(errno));
  return 127;
}
