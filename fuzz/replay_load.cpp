// Replay file bytes from outside: every stage of the file read back through the
// checked loader. Nothing may crash or read outside the file; a stage that is
// accepted must hold the whole input buffer.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/replay/replay_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (2u << 20)) return 0;
    static int fd = memfd_create("replay", 0);
    if (fd < 0) return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    for (uint8_t stage = 0; stage <= replayStageCount; ++stage) {
        ReplayStage out;
        if (readReplayStage(path, stage, out) && (out.input.size() != replayInputBytes || out.difficulty > 2))
            std::abort();
    }
    return 0;
}
