// Replay file bytes from outside: every stage of the file read back through the
// checked loader. Nothing may crash or read outside the file; a stage that is
// accepted must hold the whole input buffer.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/replay/replay_files.h"

namespace {

// A plain file of its own: the loader opens nothing else (a /proc/self/fd
// name is a link, refused before a byte is read).
const std::string& replayPath() {
    static const std::string path = [] {
        char folder[] = "/tmp/fuzz_replay_load.XXXXXX";
        if (!::mkdtemp(folder)) std::abort();
        return std::string(folder) + "/0801020304056.rep";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (2u << 20)) return 0;
    const std::string& path = replayPath();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    const bool written = ::pwrite(fd, data, size, 0) == ssize_t(size);
    ::close(fd);
    if (!written) return 0;
    // Each refusal is said on stderr; lines for every input would bury the
    // fuzzer's own (a crash in here still leaves its input in the artifacts).
    static const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int err = ::dup(2);
    if (quiet >= 0) ::dup2(quiet, 2);
    bool wrong = false;
    for (uint8_t stage = 0; stage <= replayStageCount; ++stage) {
        ReplayStage out;
        if (readReplayStage(path, stage, out) && (out.input.size() != replayInputBytes || out.difficulty > 2))
            wrong = true;
    }
    if (err >= 0) {
        ::dup2(err, 2);
        ::close(err);
    }
    if (wrong) std::abort();
    return 0;
}
