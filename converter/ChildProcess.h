#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace converter {

// One ffmpeg run of the front. It lives in the front's process group (a
// cancel that kills the group ends it) and is killed by the kernel when the
// front ends, however it ends. Its standard input is empty; its standard
// output and error come to the front through pipes.
struct ChildProcess {
  pid_t pid = -1;
  int output = -1;  // read end of its standard output
  int errors = -1;  // read end of its standard error
};

// Starts `program` with `arguments`; the descriptors in `files` become its
// descriptors 3, 4, ... in that order (ffmpeg reaches them as "pipe:3" or
// "/proc/self/fd/3"). Signals the front blocks are unblocked in the child.
// pid -1 when it cannot be started.
ChildProcess StartChild(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<int>& files);

}  // namespace converter
