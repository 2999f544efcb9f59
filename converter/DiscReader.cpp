#include "converter/DiscReader.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "converter/ByteRangeUrl.h"
#include "platform/dvd/DvdDisc.h"

namespace converter {
namespace {

using platform::dvd::Disc;
using platform::dvd::DiscError;
using platform::dvd::DiscProblem;

// A larger pipe than the default 64 KiB lets the reader and the converter
// trade fewer, larger pieces.
constexpr int kPipeBytes = 1 << 20;

void CheckPart(const Disc& disc, const DiscInput& input) {
  if (input.title > 0) {
    disc.CheckReadable(disc.GetTitle(input.title));
    return;
  }
  for (const platform::dvd::VobFile& file : disc.VobFiles())
    if (::strcasecmp(file.name.c_str(), input.vobFile.c_str()) == 0) return;
  throw DiscError(DiscProblem::NoTitle, "the disc has no " + input.vobFile + ".VOB: " + input.disc);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t bytes) {
  while (bytes > 0) {
    const ssize_t written = ::write(fd, data, bytes);
    if (written < 0 && errno == EINTR) continue;
    // The converter has stopped reading (it ended, or has all it wants):
    // its own exit tells how the conversion went.
    if (written <= 0) return false;
    data += written;
    bytes -= static_cast<std::size_t>(written);
  }
  return true;
}

// The child: reads the part into `fd`. On a read error it tells why and kills
// the converter before the pipe closes, so that the converter never sees the
// end of a stream that was cut short.
int ReadInto(const DiscInput& input, int fd, pid_t converter) {
  ::signal(SIGPIPE, SIG_IGN);
  try {
    const Disc disc(input.disc);
    const platform::dvd::Sink sink = [fd](const std::uint8_t* data, std::size_t bytes) {
      return WriteAll(fd, data, bytes);
    };
    if (input.title > 0) {
      disc.ReadTitle(disc.GetTitle(input.title), sink);
    } else {
      disc.ReadVobFile(input.vobFile, sink);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "lib/ffmpeg: %s\n", error.what());
    ::kill(converter, SIGKILL);
    return 1;
  }
}

}  // namespace

std::optional<std::string> DiscPartOnFiles(const DiscInput& input) {
  const Disc disc(input.disc);
  CheckPart(disc, input);
  const std::vector<platform::dvd::FileBytes> pieces =
      input.title > 0 ? disc.TitleBytes(disc.GetTitle(input.title))
                      : disc.VobFileBytes(input.vobFile);
  std::vector<std::string> inputs;
  for (const platform::dvd::FileBytes& piece : pieces)
    inputs.push_back(FileBytesUrl(piece.path, piece.first, piece.end));
  return JoinedUrl(inputs);
}

int StartDiscReader(const DiscInput& input) {
  {
    const Disc disc(input.disc);
    CheckPart(disc, input);
  }
  int fds[2];
  if (::pipe(fds) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  ::fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
  const pid_t converter = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    throw std::system_error(error, std::generic_category(), "fork");
  }
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != converter) ::_exit(1);
    ::close(fds[0]);
    ::_exit(ReadInto(input, fds[1], converter));
  }
  ::close(fds[1]);
  return fds[0];
}

}  // namespace converter
