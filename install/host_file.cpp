// POSIX calls throughout: the installer's readers must never throw on a strange file.
#include "install/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "install/interruption.h"

namespace zorad::install {

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open of a pipe with no writer from waiting forever, so that fstat gets to
  // refuse it; on a regular file it changes nothing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> text;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // An empty file gives an empty string, which callers can tell from nothing, the sign of
    // failure.
    text.emplace();
    char block[16384];
    for (;;) {
      const ssize_t n = ::read(fd, block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        text.reset();
        break;
      }
      if (n == 0) break;
      text->append(block, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return text;
}

std::filesystem::path partialPathOf(const std::filesystem::path& path) {
  std::filesystem::path partial = path;
  partial += ".partial";
  return partial;
}

bool replaceFile(const std::filesystem::path& path, std::string_view content, unsigned mode) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) return false;  // a folder of that name stays a folder
    mode = old.st_mode & 07777;
  }
  PartialFile partial(partialPathOf(path));
  const int fd = ::open(partial.path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode & 0777);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  // A write may take fewer bytes than offered: of 10000, a first call taking 4096 leaves 5904 to
  // be sent from offset 4096.
  while (ok && done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // close stands first so that it runs after a failed write too; an error it reports counts as a
  // failed write.
  ok = ::close(fd) == 0 && ok;
  // open's mode is cut down by the umask, so the full bits are set here, before the rename makes
  // the file visible under its real name.
  if (ok) ::chmod(partial.path().c_str(), mode);
  // A signal during the write has removed the partial file: the rename then fails.
  if (!ok || ::rename(partial.path().c_str(), path.c_str()) != 0) return false;
  partial.kept();
  return true;
}

}  // namespace zorad::install
