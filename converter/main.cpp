// lib/ffmpeg: takes the converter command lines of both programs, rewrites
// them for today's ffmpeg and replaces itself with the system's ffmpeg, so that
// output, exit code and signals pass through untouched.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "converter/ArgumentRewrite.h"
#include "converter/SegmentedConversion.h"
#include "converter/StartProbe.h"
#include "converter/TitleSpanProbe.h"

int main(int argc, char** argv) {
  const char* fromEnvironment = std::getenv("LOOM_FFMPEG");
  const std::string ffmpeg =
      fromEnvironment && *fromEnvironment ? fromEnvironment : LOOM_SYSTEM_FFMPEG;

  std::vector<std::string> arguments =
      converter::RewriteArguments(std::vector<std::string>(argv + 1, argv + argc),
                                  converter::ProbeStart, converter::ProbeTitleSpan);
  // A long conversion may run on every core, in runs of its own; every other
  // line is ffmpeg's alone.
  if (const auto conversion = converter::PlanSegmentedConversion(arguments))
    if (const std::optional<int> exitCode = converter::RunSegmentedConversion(*conversion, ffmpeg))
      return *exitCode;

  std::vector<char*> execArguments;
  execArguments.push_back(const_cast<char*>(ffmpeg.c_str()));
  for (std::string& argument : arguments) execArguments.push_back(argument.data());
  execArguments.push_back(nullptr);

  ::execv(ffmpeg.c_str(), execArguments.data());
  std::fprintf(stderr, "lib/ffmpeg: cannot run %s: %s\n", ffmpeg.c_str(), std::strerror(errno));
  return 127;
}
