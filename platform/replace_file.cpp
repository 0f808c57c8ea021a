#include "platform/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorad {
namespace {

bool fail(std::string* error, const std::string& what, int code) {
  if (error) *error = what + ": " + std::strerror(code);
  return false;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size, int& code) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      code = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool replaceFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size,
                 std::string* error) {
  const std::string shown = path.string();
  // The new version lies in the same folder, so the rename never crosses file systems.
  std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return fail(error, "cannot create a file beside " + shown, errno);

  // The old file's permissions carry over; a new file gets the usual ones.
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  int code = 0;
  bool ok = ::fchmod(fd, mode) == 0 || (code = errno, false);
  ok = ok && writeAll(fd, data, size, code);
  ok = ok && (::fsync(fd) == 0 || (code = errno, false));
  if (::close(fd) != 0 && ok) {
    code = errno;
    ok = false;
  }
  ok = ok && (::rename(temporary.c_str(), path.c_str()) == 0 || (code = errno, false));
  if (!ok) {
    ::unlink(temporary.c_str());
    return fail(error, "cannot write " + shown, code);
  }
  return true;
}

}  // namespace zorad
