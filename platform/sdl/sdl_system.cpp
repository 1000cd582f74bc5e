// Clock, files and threads for the SDL backend.
#include <cstdlib>
#include <ctime>

#if defined(__linux__)
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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

std::filesystem::path dataDirectory() {
  static std::filesystem::path dir = [] {
    std::filesystem::path p;
    if (const char* home = std::getenv("SKYLANCE_HOME"); home && *home) {
      p = home;
    } else if (char* pref = SDL_GetPrefPath("", "skylance")) {
      p = pref;
      SDL_free(pref);
    } else {
      p = std::filesystem::current_path();
    }
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p;
  }();
  return dir;
}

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
