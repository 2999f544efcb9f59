#include "converter/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

namespace converter {
namespace {

// Descriptors are lifted this high before they are put in place, so that no
// move overwrites one still to be moved.
constexpr int kLifted = 100;

void ClosePair(int pair[2]) {
  ::close(pair[0]);
  ::close(pair[1]);
}

}  // namespace

ChildProcess StartChild(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<int>& files) {
  int output[2];
  int errors[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return {};
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    ClosePair(output);
    return {};
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();

  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the front ended before the line above
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int empty = ::open("/dev/null", O_RDONLY);
    if (empty < 0 || ::dup2(empty, 0) < 0 || ::dup2(output[1], 1) < 0 || ::dup2(errors[1], 2) < 0)
      ::_exit(127);
    std::vector<int> lifted;
    for (const int file : files) lifted.push_back(::fcntl(file, F_DUPFD_CLOEXEC, kLifted));
    for (std::size_t i = 0; i < lifted.size(); ++i)
      if (lifted[i] < 0 || ::dup2(lifted[i], 3 + static_cast<int>(i)) < 0) ::_exit(127);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(output[1]);
  ::close(errors[1]);
  if (pid < 0) {
    ::close(output[0]);
    ::close(errors[0]);
    return {};
  }
  return ChildProcess{pid, output[0], errors[0]};
}

}  // namespace converter
