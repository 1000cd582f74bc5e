// Clock, files and threads for the SDL backend.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#if defined(__linux__)
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "platform/data_folder.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {

uint32_t tickCount() { return SDL_GetTicks(); }
void sleepMs(unsigned ms) { SDL_Delay(ms); }

LocalTime localTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {
const DataFolderChoice& dataFolder() {
  static const DataFolderChoice choice = [] {
    DataFolderChoice c = chooseDataFolder(std::getenv("SKYLANCE_HOME"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!c.note.empty()) std::fprintf(stderr, "skylance: %s\n", c.note.c_str());
    return c;
  }();
  return choice;
}
}  // namespace

// Without a folder: a file, so that nothing can be opened or made under it (not
// even by root), and every save fails as on a full disk.
std::filesystem::path dataDirectory() {
  const DataFolderChoice& c = dataFolder();
  return c.folder.empty() ? std::filesystem::path("/dev/null") : c.folder;
}

bool dataDirectoryFound() { return !dataFolder().folder.empty(); }

namespace sdl {
std::filesystem::path existingDataDirectory() {
  return existingDataFolder(std::getenv("SKYLANCE_HOME"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}
}  // namespace sdl

namespace {
SDL_ThreadPriority sdlPriority(ThreadPriority p) {
  return p == ThreadPriority::TimeCritical  ? SDL_THREAD_PRIORITY_TIME_CRITICAL
         : p == ThreadPriority::BelowNormal ? SDL_THREAD_PRIORITY_LOW
                                            : SDL_THREAD_PRIORITY_NORMAL;
}
}  // namespace

void setCurrentThreadPriority(ThreadPriority p) { SDL_SetThreadPriority(sdlPriority(p)); }

#if defined(__linux__)
// The kernel's thread id: what the scheduler (and SDL's Linux call) acts on.
ThreadId currentThreadId() { return static_cast<ThreadId>(syscall(SYS_gettid)); }

// SDL maps its levels to nice values as for SDL_SetThreadPriority.
void setThreadPriority(ThreadId thread, ThreadPriority p) {
  SDL_LinuxSetThreadPriorityAndPolicy(static_cast<Sint64>(thread), sdlPriority(p), SCHED_OTHER);
}
#else
ThreadId currentThreadId() { return static_cast<ThreadId>(SDL_ThreadID()); }

// Elsewhere SDL changes only the calling thread.
void setThreadPriority(ThreadId thread, ThreadPriority p) {
  if (thread == currentThreadId()) setCurrentThreadPriority(p);
}
#endif

}  // namespace platform
