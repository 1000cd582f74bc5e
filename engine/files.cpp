#include "engine/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

bool syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link refuses an existing name, too.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

std::filesystem::path moveAside(const std::filesystem::path& file, std::string_view suffix) {
  for (int n = 0; n < 1000; ++n) {
    std::filesystem::path aside = file;
    aside += std::string(suffix);
    if (n > 0) {
      // Two appends: GCC 12 warns about "." + std::to_string(n) (-Wrestrict, a false alarm).
      aside += ".";
      aside += std::to_string(n);
    }
    if (moveNoReplace(file, aside)) {
      syncFolder(file.parent_path());
      return aside;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

bool folderWritable(const std::filesystem::path& folder) {
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

bool writeAll(int fd, const uint8_t* bytes, std::size_t n, off_t at) {
  while (n > 0) {
    ssize_t w = ::pwrite(fd, bytes, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w;
    n -= static_cast<std::size_t>(w);
    at += w;
  }
  return true;
}
