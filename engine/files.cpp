/*
 * Wraps POSIX file calls so that a file gets its final name only after its bytes are synced, and
 * so that failures keep their reason. writeWholeFile joins the pieces: it clears a leftover, fills
 * and syncs a temporary file, renames it and syncs the folder. moveAside shares its non-replacing
 * rename and folder sync. Results are a bool, a path or a descriptor, with the reason in errno or
 * an OpenFailure, and step lets the fileCallFault hook fail a call before it is made.
 */
#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int (*fileCallFault)(const char* call) = nullptr;

namespace {

// False, with errno set, when a test makes this call fail.
bool step(const char* call) {
  if (!fileCallFault) return true;
  const int e = fileCallFault(call);
  if (e == 0) return true;
  // Callers write step(...) before the real call, so a failed step skips that call and leaves
  // errno as if the call itself had failed.
  errno = e;
  return false;
}

OpenProblem kindOf(mode_t mode) {
  return S_ISDIR(mode) ? OpenProblem::folder : S_ISFIFO(mode) ? OpenProblem::pipe : S_ISLNK(mode) ? OpenProblem::link
                                                                                   : OpenProblem::otherKind;
}

}  // namespace

bool syncFolder(const std::filesystem::path& folder) {
  if (!step("open")) return false;
  // The parent_path of a bare file name is empty, which here means the current folder.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = step("fsync") && ::fsync(fd) == 0;
  // close may overwrite errno, so the reason from fsync is put back after it.
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}

void sayFolderNotSynced(const std::filesystem::path& file, int error) {
  const std::filesystem::path folder = file.parent_path();
  std::fprintf(stderr, "skylance: %s could not be synced (%s): a power loss may still undo the new name of %s\n",
               folder.empty() ? "." : folder.c_str(), std::strerror(error), file.filename().c_str());
}

bool moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!step("rename")) return false;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only these two say that the flag or the call is unsupported; any other error, EEXIST among
  // them, is the answer.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link refuses an existing name, too.
  if (!step("link") || ::link(from.c_str(), to.c_str()) != 0) return false;
  // The file already has its new name, so a failed unlink still counts as success and merely
  // leaves the old name beside it.
  if (step("unlink")) ::unlink(from.c_str());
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
      if (!syncFolder(file.parent_path())) sayFolderNotSynced(aside, errno);
      return aside;
    }
    // Only a taken name is worth another number. Any other error ends the search, as does running
    // out of names after ".999".
    if (errno != EEXIST) break;
  }
  return {};
}

bool folderWritable(const std::filesystem::path& folder) {
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

bool writeAll(int fd, const uint8_t* bytes, std::size_t n, off_t at) {
  while (n > 0) {
    if (!step("pwrite")) return false;
    ssize_t w = ::pwrite(fd, bytes, n, at);
    if (w < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno; giving it one ends the loop with a reason instead of
    // retrying forever.
    if (w == 0) errno = ENOSPC;
    if (w <= 0) return false;
    // After a short write of 60 out of 100 bytes, the next round writes the other 40 at offset at
    // + 60.
    bytes += w;
    n -= static_cast<std::size_t>(w);
    at += w;
  }
  return true;
}

std::string describe(const OpenFailure& why) {
  switch (why.problem) {
    case OpenProblem::missing: return "missing";
    case OpenProblem::link: return "a link";
    case OpenProblem::folder: return "a folder";
    case OpenProblem::pipe: return "a pipe";
    case OpenProblem::otherKind: return "not a regular file";
    case OpenProblem::unreadable: break;
  }
  return std::string("unreadable (") + std::strerror(why.error) + ")";
}

// fdatasync may leave out metadata, such as time stamps, that reading the data back does not need.
bool syncData(int fd) { return step("fsync") && ::fdatasync(fd) == 0; }

bool truncateFile(int fd, off_t length) { return step("ftruncate") && ::ftruncate(fd, length) == 0; }

bool makeFolder(const std::filesystem::path& folder, mode_t mode) {
  return step("mkdir") && ::mkdir(folder.c_str(), mode) == 0;
}

// The caller owns the returned descriptor and must close it. No mode is passed to open, so flags
// must not contain O_CREAT.
int openRegularFile(const std::filesystem::path& file, int flags, OpenFailure& why) {
  if (!step("open")) {
    why = {errno == ENOENT ? OpenProblem::missing : OpenProblem::unreadable, errno};
    return -1;
  }
  int fd;
  // O_NOFOLLOW turns a link at the last part of the path into ELOOP, and O_NONBLOCK keeps a pipe
  // with no one at its other end from blocking the open.
  do fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  struct stat st;
  if (fd < 0) {
    why = {errno == ENOENT ? OpenProblem::missing : errno == ELOOP ? OpenProblem::link : OpenProblem::unreadable,
           errno};
    // Opened for writing, a folder says only EISDIR: what is there is said as such.
    if (why.problem == OpenProblem::unreadable && ::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      why = {kindOf(st.st_mode), 0};
    return -1;
  }
  // Asks about the descriptor, not the name, so the answer holds for the file that was opened even
  // if the name has changed since.
  if (::fstat(fd, &st) != 0) {
    why = {OpenProblem::unreadable, errno};
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    why = {kindOf(st.st_mode), 0};
    ::close(fd);
    return -1;
  }
  // Reads from here on may wait for the disk as they always do.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::filesystem::path temporaryNameOf(const std::filesystem::path& file) {
  std::filesystem::path tmp = file;
  tmp += std::string(temporarySuffix);
  return tmp;
}

bool removeLeftover(const std::filesystem::path& temporary) {
  struct stat st;
  // lstat looks at a link itself rather than at its target, so a link is never taken for a plain
  // file.
  if (::lstat(temporary.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  return step("unlink") && ::unlink(temporary.c_str()) == 0;
}

bool writeWholeFile(const std::filesystem::path& file, const uint8_t* bytes, std::size_t n, AtName atName,
                    int* folderSyncError) {
  const std::filesystem::path tmp = temporaryNameOf(file);
  // A run stopped here left it; anything else at the name makes the open fail.
  removeLeftover(tmp);
  if (!step("open")) return false;
  int fd;
  // O_EXCL makes the open fail with EEXIST if anything is at the name, so the bytes never go into
  // an existing file.
  do fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes, n, 0) && step("fsync") && ::fsync(fd) == 0;
  int error = errno;
  // close can report a late write error, which counts only if nothing failed earlier, so the first
  // reason is kept. EINTR is not treated as a failure, since the data is already synced.
  if (::close(fd) != 0 && errno != EINTR && ok) {
    ok = false;
    error = errno;
  }
  if (ok && atName == AtName::keep) {
    // Never over what is at the name, whatever turned up there meanwhile.
    ok = moveNoReplace(tmp, file);
    error = errno;
  } else if (ok) {
    // rename swaps the name in one step: other programs find either the old file or the complete
    // new one.
    ok = step("rename") && ::rename(tmp.c_str(), file.c_str()) == 0;
    error = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    errno = error;
    return false;
  }
  // The file is in place by now, so a failed folder sync is reported but does not change the
  // result.
  const int syncError = syncFolder(file.parent_path()) ? 0 : errno;
  if (folderSyncError)
    *folderSyncError = syncError;
  else if (syncError)
    sayFolderNotSynced(file, syncError);
  return true;
}
