// Shared helpers of the archive tests: a fixed clock, temporary folders, files and tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <ctime>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "archive/zip_records.h"

namespace archive_test {

// 2007-04-29 13:45:37, local time taken as UTC.
inline ZipCalendarTime fixedNow() {
    ZipCalendarTime t;
    t.year = 2007;
    t.month = 4;
    t.day = 29;
    t.hour = 13;
    t.minute = 45;
    t.second = 37;
    return t;
}
inline uint64_t identityUtc(uint64_t t) { return t; }
inline int64_t fixedNowSeconds() {
    return int64_t((systemTimeToFileTime(fixedNow()) - zipUnixEpochFileTime) / 10000000);
}
inline ZipCalendarTime utcAt(int64_t unixSeconds) {
    return fileTimeToSystemTime(uint64_t(unixSeconds) * 10000000 + zipUnixEpochFileTime);
}

// Installs the fixed clock for a test's lifetime.
class FixedClock {
public:
    FixedClock() { setZipTimeSource({fixedNowSeconds, utcAt, identityUtc, identityUtc}); }
    ~FixedClock() { resetZipTimeSource(); }
};

// Sets the process's time zone (TZ) for a test's lifetime and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = getenv("TZ")) had_ = true, saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        had_ ? setenv("TZ", saved_.c_str(), 1) : unsetenv("TZ");
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    bool had_ = false;
    std::string saved_;
};

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "skylance-archive-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void writeFile(const std::string& path, const std::string& text) {
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A pipe whose reading end a thread of its own drains: a sink that can't seek.
class DrainedPipe {
public:
    DrainedPipe() {
        if (pipe(fds_) != 0) return;
        drain_ = std::thread([this] {
            uint8_t buf[4096];
            ssize_t n;
            while ((n = read(fds_[0], buf, sizeof buf)) > 0) bytes_.insert(bytes_.end(), buf, buf + n);
        });
    }
    ~DrainedPipe() { finish(); }
    DrainedPipe(const DrainedPipe&) = delete;
    DrainedPipe& operator=(const DrainedPipe&) = delete;
    int* writingEnd() { return &fds_[1]; }
    // Closes the writing end and gives all that came through.
    const std::vector<uint8_t>& finish() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
        if (drain_.joinable()) drain_.join();
        if (fds_[0] >= 0) close(fds_[0]);
        fds_[0] = -1;
        return bytes_;
    }

private:
    int fds_[2] = {-1, -1};
    std::thread drain_;
    std::vector<uint8_t> bytes_;
};

// A pipe already holding the bytes, its writing end closed: a source that can't tell its size.
inline int pipeHolding(const std::vector<uint8_t>& bytes) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fds[1]);
    return fds[0];
}

struct CommandResult {
    int status;
    std::string output;
};

// Runs a shell command, stdout and stderr together.
inline CommandResult run(const std::string& command) {
    CommandResult r{-1, {}};
    FILE* p = popen(("(" + command + ") 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Interoperation tests need the real tools; a missing one is a failure, never a skip.
inline bool haveTool(const std::string& tool) {
    return run("command -v " + tool + " >/dev/null").status == 0;
}
#define REQUIRE_TOOL(tool)                                                                     \
    ASSERT_TRUE(archive_test::haveTool(tool))                                                  \
        << "'" << tool << "' is needed by this test: install it (./check installs zip, unzip " \
           "and python3)"

// The game's input script: 165,535 little-endian words, mostly Yield (2) with short runs of
// movement words; varied adds random stylus angles.
inline std::vector<uint8_t> inputScript(uint32_t seed, bool varied) {
    std::mt19937 rng(seed);
    std::vector<uint16_t> words(165535, 2);
    size_t i = 0;
    while (i < words.size()) {
        i += 20 + rng() % 200;
        size_t run = 1 + rng() % 12;
        for (size_t k = 0; k < run && i + 1 < words.size(); k++) {
            if (varied && rng() % 3 == 0) {
                words[i++] = 101;
                words[i++] = uint16_t(rng() % 360);
            } else {
                words[i++] = 203;
                words[i++] = uint16_t(int16_t(int(rng() % 7) - 3));
            }
        }
    }
    std::vector<uint8_t> bytes(words.size() * 2);
    for (size_t k = 0; k < words.size(); k++) {
        bytes[2 * k] = uint8_t(words[k]);
        bytes[2 * k + 1] = uint8_t(words[k] >> 8);
    }
    return bytes;
}

// Equal byte strings; otherwise says where they part, instead of printing both.
inline ::testing::AssertionResult sameBytes(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    if (got == want) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) at++;
    return ::testing::AssertionFailure() << got.size() << " bytes against " << want.size()
                                         << ", first difference at " << at;
}

inline std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

inline std::vector<uint8_t> textBytes(size_t n) {
    static const char* words[] = {"stage ", "boss ", "shield ", "laser ", "the ", "of ", "scout ",
                                  "bomb ", "power ", "and ", "replay ", "score\n"};
    std::mt19937 rng(7);
    std::vector<uint8_t> v;
    while (v.size() < n) {
        const char* w = words[rng() % 12];
        while (*w && v.size() < n) v.push_back(uint8_t(*w++));
    }
    return v;
}

}  // namespace archive_test
