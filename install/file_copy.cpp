// The copy keeps the source's permission bits, so that programs stay executable on the host.
// It is written under a temporary name beside the destination and renamed over it when whole: a
// copy that fails halfway, or that a signal stops, leaves the old file (or none) and never a
// truncated one under the real name.
#include "install/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "install/host_file.h"
#include "install/interruption.h"

namespace zorad::install {
namespace {

class FileDescriptor {
public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  bool close() {
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
  }

private:
  int fd_;
};

ssize_t readBlock(int fd, std::uint8_t* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

}  // namespace

int copyBufferedFile(InstallContext& context, std::string_view source, std::string_view destination,
                     bool replace) {
  Console& console = context.console;
  auto sourceHost = context.drives().resolve(source);
  FileDescriptor in(sourceHost ? ::open(sourceHost->c_str(), O_RDONLY | O_CLOEXEC) : -1);
  struct stat info {};
  if (!in.valid() || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    console.cputs("\r\nCan't find the file [" + std::string(source.substr(0, 30)) + "].");
    return 1;
  }

  auto destinationHost = context.drives().resolve(destination);
  std::error_code ec;
  if (!replace && destinationHost &&
      std::filesystem::symlink_status(*destinationHost, ec).type() != std::filesystem::file_type::not_found)
    return 0;

  std::optional<PartialFile> partial;
  if (destinationHost && std::filesystem::is_directory(destinationHost->parent_path(), ec))
    partial.emplace(partialPathOf(*destinationHost));
  FileDescriptor out(partial ? ::open(partial->path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                                      info.st_mode & 0777)
                             : -1);
  if (!out.valid()) {
    if (!replace) return 0;
    console.cputs("\r\nCan't create file... Aborting");
    return -1;
  }

  std::vector<std::uint8_t> block(kCopyBlockSize);
  auto fail = [&](std::string_view message) {
    console.cputs(message);
    return -1;  // the partial file goes with its guard
  };
  for (;;) {
    if (interruption()) return fail("\r\nInterrupted... Aborting");
    ssize_t n = readBlock(in.get(), block.data(), block.size());
    if (n < 0) return fail("\r\nProblem reading the file... Aborting");
    if (n == 0) break;
    ssize_t written = ::write(out.get(), block.data(), static_cast<std::size_t>(n));
    if (written != n) return fail("\r\nProblem writing new file... Aborting");
    if (static_cast<std::size_t>(n) < block.size()) break;
  }
  if (!out.close()) return fail("\r\nProblem writing new file... Aborting");
  ::chmod(partial->path().c_str(), info.st_mode & 0777);
  if (interruption()) return fail("\r\nInterrupted... Aborting");
  if (::rename(partial->path().c_str(), destinationHost->c_str()) != 0)
    return fail("\r\nCan't create file... Aborting");
  partial->kept();
  return 0;
}

int copyFileInto(InstallContext& context, std::string_view source, std::string_view directory,
                 bool replace) {
  context.console.cputs("\r\n Copy from <" + std::string(source) + "> to <" + std::string(directory) +
                        ">");
  context.console.show();  // a large file takes a while: the line is seen during the copy
  // The destination takes the name the file has on the disk: a DOS name matches it whatever its
  // case, and the host keeps the distribution's own spelling ("zorad-cli", not "ZORAD-CLI").
  std::string name = dosFileName(source);
  std::error_code ec;
  if (auto host = context.drives().resolve(source); host && std::filesystem::exists(*host, ec))
    name = host->filename().string();
  return copyBufferedFile(context, source, std::string(directory) + "\\" + name, replace);
}

int copyFile(InstallContext& context, std::string_view source, std::string_view directory) {
  return copyFileInto(context, source, directory, true);
}

}  // namespace zorad::install
