/*
 * Runs the platform interface on simulated time, so that a test decides when anything happens.
 * Test calls queue events, set key state and grant frames; waitEvent hands out queued events
 * first, then spends a granted frame by moving the clock to the timer's deadline and returning a
 * Tick. Worker threads that sleep block on the same clock until it reaches their wake time, they
 * are stopped, or wakeSleepers lets them through. Frames count while the timer runs, so startTimer
 * has to come before the waitEvent that should use them.
 */
#include "platform/headless/headless.h"

#include <png.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>

#include "platform/frame_timer.h"
#include "platform/headless/headless_audio.h"
#include "platform/key_latch.h"
#include "platform/sleep.h"

namespace platform {
namespace {

// The defaults are the fresh machine that reset restores by assigning a new State. Sleeping
// threads read clock and wakeAll, so both are used under clockMutex; the other members are used
// without it.
struct State {
  std::vector<uint16_t> fb = std::vector<uint16_t>(240 * 320);
  int fbWidth = 240, fbHeight = 320;
  std::vector<uint16_t> drawBuf = std::vector<uint16_t>(240 * 320);
  int presents = 0, begins = 0, ends = 0;
  uint32_t clock = 0;
  FrameTimer timer;
  int framesLeft = 0;
  std::deque<Event> events;
  KeyLatch keys;
  int16_t stylusX = 0, stylusY = 0;
  bool otherInstance = false;
  bool shell = true;
  std::string title;
  std::filesystem::path dataDir;
  bool wakeAll = false;
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
State& st() {
  static State s;
  return s;
}

// Threads other than the UI thread (mixer, vibration, loader) read the clock.
std::mutex& clockMutex() {
  static std::mutex m;
  return m;
}
std::condition_variable& clockMoved() {
  static std::condition_variable c;
  return c;
}
// Wake times of the threads sleeping now, so that tests can wait for a worker
// thread to settle before they move the clock.
std::multiset<uint32_t>& sleepers() {
  static std::multiset<uint32_t> s;
  return s;
}
std::condition_variable& sleepersChanged() {
  static std::condition_variable c;
  return c;
}

// Priority changes come from the loader and mixer threads as well.
std::mutex& priorityMutex() {
  static std::mutex m;
  return m;
}
std::vector<headless::PriorityChange>& priorityLog() {
  static std::vector<headless::PriorityChange> v;
  return v;
}
void logPriority(ThreadId thread, ThreadPriority p) {
  std::lock_guard<std::mutex> g(priorityMutex());
  priorityLog().push_back({thread, p});
}

// Blocks until the clock has moved ms past its present value. Returns false when the stop flag was
// set at the last check, even if the time was up as well. The signed difference keeps this right
// across the wrap: from 0xFFFFFFF0, 32 ms end at 0x10, and the difference is -32 at first and 0 on
// arrival.
bool sleepOnClock(unsigned ms, const std::atomic<bool>* stop) {
  std::unique_lock<std::mutex> g(clockMutex());
  uint32_t until = st().clock + ms;
  // Keep the iterator: erasing by value would also remove other threads that wake at the same
  // time.
  auto at = sleepers().insert(until);
  sleepersChanged().notify_all();
  bool stopped = false;
  // The test runs before the first block too, so 0 ms, a set stop flag or wakeAll returns without
  // waiting.
  clockMoved().wait(g, [&] {
    stopped = stop && stop->load();
    return static_cast<int32_t>(st().clock - until) >= 0 || st().wakeAll || stopped;
  });
  sleepers().erase(at);
  sleepersChanged().notify_all();
  return !stopped;
}

}  // namespace

bool acquireInstance(std::string_view) { return !st().otherInstance; }
void createWindow(std::string_view title) { st().title = std::string(title); }

void startTimer(unsigned periodMs) { st().timer.start(headless::now(), periodMs); }
void stopTimer() { st().timer.stop(); }
// Queued like other events, so those already waiting are delivered before the Quit.
void postQuit(int code) {
  Event e{EventType::Quit};
  e.code = code;
  st().events.push_back(e);
}

// With a 50 ms timer started at 0 and two frames granted, the calls return Tick at 50, Tick at
// 100, then false. Queued events use up no frame and leave the clock alone.
bool waitEvent(Event& out) {
  State& s = st();
  for (;;) {
    if (!s.events.empty()) {
      out = s.events.front();
      s.events.pop_front();
      return true;
    }
    // take refuses while the timer is stopped, so frames kept here would make this loop spin for
    // ever.
    if (!s.timer.running()) s.framesLeft = 0;  // a stopped timer lets those frames pass unseen
    if (s.framesLeft <= 0) return false;
    // This is 0 when the test has already moved the clock past the deadline; the tick then comes
    // without a further step.
    uint32_t wait = s.timer.remaining(headless::now());
    if (wait) headless::advanceClock(wait);
    if (s.timer.take(headless::now())) {
      --s.framesLeft;
      // Must precede the return, so that the program handling this Tick sees presses already
      // released since the last one.
      s.keys.frame();
      out = Event{EventType::Tick};
      return true;
    }
  }
}

void setShellVisible(bool visible) { st().shell = visible; }

// The pointer is into fb, so setFrameBufferSize and reset can invalidate it; fetch it again after
// either.
RawFrameBuffer rawFrameBuffer() {
  State& s = st();
  if (s.fbWidth == 0) return {};
  return {s.fb.data(), s.fbWidth, s.fbHeight};
}
void openDisplay() {}
void closeDisplay() {}
void suspendDisplay() {}
void resumeDisplay() {}
// The same buffer each time, not cleared between frames.
uint16_t* beginDraw() {
  ++st().begins;
  return st().drawBuf.data();
}
void endDraw() { ++st().ends; }
void presentFrame() { ++st().presents; }

bool isKeyHeld(uint16_t vk) { return st().keys.held(vk); }
void stylusPosition(int16_t& x, int16_t& y) {
  x = st().stylusX;
  y = st().stylusY;
}

uint32_t tickCount() { return headless::now(); }
// Sleeping threads (mixer, vibration) wait for the test to move the virtual clock.
void sleepMs(unsigned ms) { sleepOnClock(ms, nullptr); }
bool sleepUnlessStopped(unsigned ms, const std::atomic<bool>& stop) { return sleepOnClock(ms, &stop); }
// Set the stop flag before calling this. The empty lock waits out a sleeper that has read the flag
// as unset but not yet blocked; without it the notification could fall in that gap and be lost.
void wakeStoppedSleepers() {
  { std::lock_guard<std::mutex> g(clockMutex()); }
  clockMoved().notify_all();
}

LocalTime localTime() { return {2026, 12, 18, 12, 0, 0}; }

// The choice is made at the first call and kept, so a later change of the environment variable has
// no effect. The folder is not created here.
std::filesystem::path dataDirectory() {
  State& s = st();
  if (s.dataDir.empty()) {
    if (const char* home = std::getenv("SKYLANCE_HOME"))
      s.dataDir = home;
    else
      s.dataDir = std::filesystem::temp_directory_path() / "skylance-headless";
  }
  return s.dataDir;
}

bool dataDirectoryFound() { return true; }

void setCurrentThreadPriority(ThreadPriority p) { logPriority(currentThreadId(), p); }

// Numbers threads from 1 in the order they first ask, which keeps 0 free; reset does not restart
// the count.
ThreadId currentThreadId() {
  static std::atomic<ThreadId> last{0};
  thread_local const ThreadId id = last.fetch_add(1) + 1;
  return id;
}

void setThreadPriority(ThreadId thread, ThreadPriority p) { logPriority(thread, p); }

namespace headless {

// Takes the two locks one after the other, not nested. Entries in sleepers() stay, because each
// sleeping thread holds an iterator to its own.
void reset() {
  {
    State& s = st();
    std::lock_guard<std::mutex> g(clockMutex());
    std::filesystem::path keep = s.dataDir;
    s = State{};
    s.dataDir = keep;
  }
  {
    std::lock_guard<std::mutex> g(priorityMutex());
    priorityLog().clear();
  }
  resetDevices();
}

std::vector<PriorityChange> priorityChanges() {
  std::lock_guard<std::mutex> g(priorityMutex());
  return priorityLog();
}

void setFrameBufferSize(int width, int height) {
  State& s = st();
  s.fbWidth = width;
  s.fbHeight = height;
  s.fb.assign(static_cast<size_t>(width) * height, 0);
}
std::vector<uint16_t>& frameBuffer() { return st().fb; }
std::vector<uint16_t>& drawBuffer() { return st().drawBuf; }
int presentCount() { return st().presents; }
int beginDrawCount() { return st().begins; }
int endDrawCount() { return st().ends; }

uint32_t now() {
  std::lock_guard<std::mutex> g(clockMutex());
  return st().clock;
}
// Wakes every sleeper, and each checks its own time again. The lock is not recursive, so the
// caller must not hold clockMutex.
void advanceClock(uint32_t ms) {
  {
    std::lock_guard<std::mutex> g(clockMutex());
    st().clock += ms;
  }
  clockMoved().notify_all();
}
void wakeSleepers(bool on) {
  {
    std::lock_guard<std::mutex> g(clockMutex());
    st().wakeAll = on;
  }
  clockMoved().notify_all();
}
// A thread whose time has come stays in the set until it runs again, so it is left out by time: at
// clock 100, wake times 100 and 120 count as one.
int pendingSleepers() {
  std::lock_guard<std::mutex> g(clockMutex());
  int n = 0;
  for (uint32_t until : sleepers())
    if (static_cast<int32_t>(until - st().clock) > 0) ++n;
  return n;
}
bool waitForSleepers(int n, unsigned realTimeoutMs) {
  std::unique_lock<std::mutex> g(clockMutex());
  // Counts again here because pendingSleepers would lock clockMutex, which this thread already
  // holds. The wait releases it, so that sleepers can come and go.
  auto pending = [&] {
    int k = 0;
    for (uint32_t until : sleepers())
      if (static_cast<int32_t>(until - st().clock) > 0) ++k;
    return k;
  };
  return sleepersChanged().wait_for(g, std::chrono::milliseconds(realTimeoutMs),
                                    [&] { return pending() == n; });
}
// Compares distances from the clock, not raw times: at 0xFFFFFFF0, wake time 0xFFFFFFF8 (8 ahead)
// beats 0x10 (32 ahead).
uint32_t nextWakeTime() {
  std::lock_guard<std::mutex> g(clockMutex());
  uint32_t best = st().clock;
  bool any = false;
  for (uint32_t until : sleepers()) {
    int32_t ahead = static_cast<int32_t>(until - st().clock);
    // best starts at the clock itself, distance 0, which nothing ahead could beat; any lets the
    // first candidate in.
    if (ahead > 0 && (!any || ahead < static_cast<int32_t>(best - st().clock))) {
      best = until;
      any = true;
    }
  }
  return best;
}
bool timerRunning() { return st().timer.running(); }
void addFrames(int n) { st().framesLeft += n; }

void pushEvent(const Event& e) { st().events.push_back(e); }
namespace {
// One device key, down or up: pressing it again while down does not stack.
void pressKey(uint16_t vk) {
  if (!st().keys.down(vk)) st().keys.press(vk);
}
}  // namespace
// Repeating this while the key is down queues another KeyDown, like an auto-repeat, yet one keyUp
// still releases the key.
void keyDown(uint16_t vk) {
  pressKey(vk);
  Event e{EventType::KeyDown};
  e.key = vk;
  pushEvent(e);
}
void keyUp(uint16_t vk) { st().keys.release(vk); }
void typeLetter(char c) {
  Event e{EventType::Letter};
  e.key = static_cast<uint16_t>(c);
  pushEvent(e);
}
void setKeyHeld(uint16_t vk, bool held) { st().keys.set(vk, held); }
void stylusDown(int16_t x, int16_t y) {
  stylusMove(x, y);
  pressKey(keys::Stylus);
  Event e{EventType::StylusDown};
  e.x = x;
  e.y = y;
  pushEvent(e);
}
void stylusMove(int16_t x, int16_t y) {
  st().stylusX = x;
  st().stylusY = y;
}
void stylusUp() { st().keys.release(keys::Stylus); }
// Sets the position and queues the event, but does not hold the stylus key.
void doubleTap(int16_t x, int16_t y) {
  stylusMove(x, y);
  Event e{EventType::DoubleTap};
  e.x = x;
  e.y = y;
  pushEvent(e);
}
void activate(bool active) { pushEvent(Event{active ? EventType::Activate : EventType::Deactivate}); }
void close() { pushEvent(Event{EventType::Close}); }

void setOtherInstanceRunning(bool running) { st().otherInstance = running; }
void setDataDirectory(const std::filesystem::path& dir) { st().dataDir = dir; }
bool shellVisible() { return st().shell; }
std::string windowTitle() { return st().title; }

bool savePng(const std::filesystem::path& path, const uint16_t* pixels, int width, int height) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Errors in the libpng calls below come back here by longjmp. A file already begun stays on
  // disk, incomplete.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint16_t p = pixels[static_cast<size_t>(y) * width + x];
      // Repeats each channel's top bits in its low bits so that full scale stays full: red 31
      // gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
      int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      row[x * 3 + 0] = static_cast<png_byte>((r << 3) | (r >> 2));
      row[x * 3 + 1] = static_cast<png_byte>((g << 2) | (g >> 4));
      row[x * 3 + 2] = static_cast<png_byte>((b << 3) | (b >> 2));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered bytes, so a full disk may show up only here.
  return std::fclose(f) == 0;
}

}  // namespace headless
}  // namespace platform
