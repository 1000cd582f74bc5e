// Our Deflate compressor against zlib's deflate at the game's level (8), on recorded-input-like
// scripts, text and binaries. The Ratio benchmarks report size_ratio and time_ratio (ours / zlib,
// measured in the same run, best of several rounds); below 1 means ours is smaller or faster.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "archive/deflate_compressor.h"

namespace {

constexpr int gameLevel = 8;
// Counted in 16-bit words, so each generated script is 331,070 bytes.
constexpr size_t scriptWords = 165535;

// Puts the low byte first whatever the machine's own order: 0x0165 becomes 65 01.
std::vector<uint8_t> wordsToBytes(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes(words.size() * 2);
    for (size_t i = 0; i < words.size(); i++) {
        bytes[2 * i] = uint8_t(words[i]);
        bytes[2 * i + 1] = uint8_t(words[i] >> 8);
    }
    return bytes;
}

// Mostly Yield (2) with short runs of movement words; with stylus, runs of angle words too.
std::vector<uint8_t> recordedScript(bool stylus, uint32_t seed) {
    // The standard fixes this generator's output for a given seed, so a script has the same bytes
    // in every run.
    std::mt19937 rng(seed);
    std::vector<uint16_t> words(scriptWords, 2);
    size_t i = 0;
    while (i + 40 < words.size()) {
        // Leaves a gap of 10 to 129 words at their initial 2. The gap can carry i past the end
        // despite the margin of 40 in the loop test; the inner loop's own bound then skips the
        // run.
        i += 10 + rng() % 120;
        size_t run = 2 + rng() % 20;
        for (size_t k = 0; k < run && i + 1 < words.size(); k++) {
            if (stylus) {
                words[i++] = 101;
                words[i++] = uint16_t(rng() % 360);
            } else {
                words[i++] = 203;
                // Gives -3 to 3, with negatives stored in two's complement: -1 becomes 0xFFFF.
                words[i++] = uint16_t(int16_t(int(rng() % 7) - 3));
            }
        }
    }
    return wordsToBytes(words);
}

std::vector<uint8_t> randomWords() {
    std::mt19937 rng(77);
    std::vector<uint16_t> words(scriptWords);
    for (auto& w : words) w = uint16_t(rng());
    return wordsToBytes(words);
}

// A file that can't be opened yields an empty vector. The whole file is read before the cut, so
// the limit bounds the result and not the memory used on the way.
std::vector<uint8_t> fileOrEmpty(const char* path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> v(std::istreambuf_iterator<char>(in), {});
    if (v.size() > limit) v.resize(limit);
    return v;
}

// The system's licence texts (about 270 KB on Debian), or made-up text where they are missing.
std::vector<uint8_t> textCorpus() {
    std::vector<uint8_t> text;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // With the error code passed in, a missing folder gives an empty range instead of an
    // exception, and the made-up text below takes over.
    for (const auto& e : std::filesystem::directory_iterator("/usr/share/common-licenses", ec))
        if (e.is_regular_file() && !e.is_symlink()) files.push_back(e.path());
    // Directory order is unspecified; sorting keeps the joined text, and so its compressed size,
    // the same between runs.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::vector<uint8_t> bytes = fileOrEmpty(f.c_str(), 1 << 20);
        text.insert(text.end(), bytes.begin(), bytes.end());
    }
    if (text.empty()) {
        const char* words[] = {"stage ", "boss ", "shield ", "laser ", "the ", "of ", "and\n"};
        std::mt19937 rng(1);
        while (text.size() < 200000)
            for (const char* p = words[rng() % 7]; *p; p++) text.push_back(uint8_t(*p));
    }
    return text;
}

// Machine code: this program and the start of the shell.
std::vector<uint8_t> binaryCorpus() {
    // These bytes change whenever the benchmark is rebuilt, so compare sizes for this corpus
    // within one build.
    std::vector<uint8_t> bytes = fileOrEmpty("/proc/self/exe", 1 << 20);
    std::vector<uint8_t> shell = fileOrEmpty("/bin/bash", 512 << 10);
    bytes.insert(bytes.end(), shell.begin(), shell.end());
    return bytes;
}

struct Corpus {
    const char* name;
    std::vector<uint8_t> data;
};

// Built on the first call, which the benchmarks make before their timed loops. The benchmarks pick
// a corpus by its position here, so a new entry also needs the ranges at the end widened.
const std::vector<Corpus>& corpora() {
    static const std::vector<Corpus> all = {
        {"script_moves", recordedScript(false, 1)},
        {"script_stylus", recordedScript(true, 2)},
        {"script_random_words", randomWords()},
        {"text", textCorpus()},
        {"binary", binaryCorpus()},
    };
    return all;
}

size_t ours(const std::vector<uint8_t>& data) {
    return deflateBuffer(data.data(), data.size(), gameLevel, 16384).size();
}

size_t zlibDeflate(const std::vector<uint8_t>& data) {
    z_stream z{};
    // Negative window bits select raw Deflate with a 32 KiB window, so no zlib header or checksum
    // is counted in the size.
    deflateInit2(&z, gameLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Kept between calls so that repeated rounds on one corpus don't pay for a new allocation.
    static std::vector<uint8_t> out;
    // The bound depends on the stream's settings, so it is asked for after the init. With that
    // much room, one Z_FINISH call completes the stream.
    out.resize(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    size_t n = z.total_out;
    deflateEnd(&z);
    return n;
}

template <size_t (*Compress)(const std::vector<uint8_t>&)>
void BM_Compress(benchmark::State& state) {
    const Corpus& c = corpora()[size_t(state.range(0))];
    state.SetLabel(c.name);
    size_t size = 0;
    for (auto _ : state) {
        size = Compress(c.data);
        benchmark::DoNotOptimize(size);
    }
    state.counters["compressed"] = double(size);
    state.counters["input"] = double(c.data.size());
    // The rate counts uncompressed input bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.data.size()));
}

// Runs both compressors in turn within each round, so a change in machine load tends to touch
// both.
void BM_Ratio(benchmark::State& state) {
    const Corpus& c = corpora()[size_t(state.range(0))];
    state.SetLabel(c.name);
    using clock = std::chrono::steady_clock;
    double bestOurs = 1e30, bestZlib = 1e30;
    size_t ourSize = 0, zlibSize = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        ourSize = ours(c.data);
        auto t1 = clock::now();
        zlibSize = zlibDeflate(c.data);
        auto t2 = clock::now();
        bestOurs = std::min(bestOurs, std::chrono::duration<double>(t1 - t0).count());
        bestZlib = std::min(bestZlib, std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["size_ratio"] = double(ourSize) / double(zlibSize);
    // Best times of 12 ms for ours and 10 ms for zlib give 1.2.
    state.counters["time_ratio"] = bestOurs / bestZlib;
    state.counters["ours_ms"] = bestOurs * 1e3;
    state.counters["zlib_ms"] = bestZlib * 1e3;
}

}  // namespace

BENCHMARK(BM_Compress<ours>)->Name("Ours")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress<zlibDeflate>)->Name("Zlib")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
// Fixes the minimum at 15 rounds per corpus. The time column covers both compressors together; the
// separate times are in the counters.
BENCHMARK(BM_Ratio)->DenseRange(0, 4)->Iterations(15)->Unit(benchmark::kMillisecond);
