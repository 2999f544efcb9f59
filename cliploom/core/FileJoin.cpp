#include "cliploom/core/FileJoin.h"

#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <limits>
#include <system_error>
#include <vector>

namespace cliploom {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// Writes all of `bytes` to `to`; false on an error.
bool WriteAll(int to, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(to, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Copies `from`, from where it is read next to its end, to where `to` is
// written next; false on an error. The kernel copies the bytes itself where
// both files allow it (copy_file_range, as cat does), which spares a trip
// through a buffer; anything else (another file system, a pipe, a kernel
// without it) goes through a buffer from wherever the kernel's copy stopped.
bool CopyRest(int from, int to) {
  for (;;) {
    const ssize_t copied =
        ::copy_file_range(from, nullptr, to, nullptr, std::numeric_limits<int>::max(), 0);
    if (copied == 0) return true;
    if (copied < 0 && errno != EINTR) break;
  }
  std::vector<char> buffer(kBufferSize);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got == 0) return true;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || !WriteAll(to, buffer.data(), static_cast<std::size_t>(got))) return false;
  }
}

}  // namespace

bool JoinFiles(const QStringList& parts, const QString& target,
               const std::function<void(int)>& starting, const std::function<bool()>& stop) {
  QFile joint(target);
  if (!joint.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    throw std::system_error(errno, std::generic_category(), "the joined file cannot be made");
  for (int i = 0; i < parts.size(); ++i) {
    starting(i);
    QFile part(parts[i]);
    if (!part.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
      throw std::system_error(errno, std::generic_category(), "a part cannot be opened");
    if (!CopyRest(part.handle(), joint.handle()))
      throw std::system_error(errno, std::generic_category(), "the joined file cannot be written");
    if (stop()) return false;
  }
  return true;
}

}  // namespace cliploom
