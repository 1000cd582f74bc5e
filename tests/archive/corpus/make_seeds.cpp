// Writes fuzz seeds made by our own writer and compressor: make_seeds <zip_reader dir> <deflate dir>.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "archive/zip_records.h"
#include "archive/zip_writer.h"

namespace {

// 2007-04-29 13:45:37, local time taken as UTC.
int64_t fixedNow() { return int64_t((systemTimeToFileTime({2007, 4, 29, 13, 45, 37, 0}) - zipUnixEpochFileTime) / 10000000); }
// File times count steps of 100 ns, hence 10,000,000 to the second; this undoes the conversion in
// fixedNow().
ZipCalendarTime utcAt(int64_t s) { return fileTimeToSystemTime(uint64_t(s) * 10000000 + zipUnixEpochFileTime); }
uint64_t identity(uint64_t t) { return t; }

void save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Gives words * 2 bytes, low byte first. About one word in 40 is 203, about one in 60 of the
// others is a value from 0 to 359, and the rest are 2. Plain rng() with % is used because
// mt19937's output is fixed by the standard, so a seed gives the same script everywhere.
std::vector<uint8_t> script(uint32_t words, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(words * 2, 0);
    for (uint32_t i = 0; i < words; i++) {
        uint16_t w = rng() % 40 == 0 ? uint16_t(203) : rng() % 60 == 0 ? uint16_t(rng() % 360) : uint16_t(2);
        v[2 * i] = uint8_t(w);
        v[2 * i + 1] = uint8_t(w >> 8);
    }
    return v;
}

std::vector<uint8_t> archive(const std::vector<std::pair<std::u16string, std::vector<uint8_t>>>& entries,
                             const char* password, bool folder) {
    ZipHandle* h = createMemoryArchive(nullptr, 1000000, password);
    // The folder's entry goes in ahead of the files, so it comes first in the archive.
    if (folder) addArchiveEntry(h, u"stage\\", nullptr, 0, zipSourceFolder);
    for (const auto& [name, data] : entries)
        addArchiveEntryFromMemory(h, name.c_str(), data.data(), uint32_t(data.size()));
    const uint8_t* start;
    uint32_t length;
    getArchiveBytes(h, &start, &length);
    // start is memory obtained through h, so the bytes are copied out before h is closed.
    std::vector<uint8_t> bytes(start, start + length);
    closeArchiveWriter(h);
    return bytes;
}

// The archive again with a Zip64 end record and locator in front of its end record, whose
// count, size and offset are all ones as when they don't fit.
std::vector<uint8_t> withZip64End(std::vector<uint8_t> bytes) {
    // 22 bytes is an end record without a comment. Anything shorter can't hold one and comes back
    // unchanged; the code below relies on there being no comment.
    if (bytes.size() < 22) return bytes;
    std::vector<uint8_t> end(bytes.end() - 22, bytes.end());
    bytes.resize(bytes.size() - 22);
    const uint64_t at = bytes.size();
    // Read before these fields are overwritten with ones further down, since the Zip64 record has
    // to carry the real values.
    const uint64_t entries = getU16(end.data() + 10), size = getU32(end.data() + 12),
                   offset = getU32(end.data() + 16);
    // Appends the low n bytes of v, lowest first: put(0x031E, 2) adds 1E 03.
    auto put = [&](uint64_t v, int n) {
        for (int i = 0; i < n; i++) bytes.push_back(uint8_t(v >> (8 * i)));
    };
    // The 44 is the record's length after its signature and this size field: 2 + 2 + 4 + 4 + 4 *
    // 8.
    put(0x06064B50, 4), put(44, 8), put(0x031E, 2), put(45, 2), put(0, 4), put(0, 4);
    put(entries, 8), put(entries, 8), put(size, 8), put(offset, 8);
    // The locator gives the absolute offset of the Zip64 record, which is where the old end record
    // began.
    put(0x07064B50, 4), put(0, 4), put(at, 8), put(1, 4);
    putU16(end.data() + 8, 0xFFFF);
    putU16(end.data() + 10, 0xFFFF);
    putU32(end.data() + 12, 0xFFFFFFFF);
    putU32(end.data() + 16, 0xFFFFFFFF);
    bytes.insert(bytes.end(), end.begin(), end.end());
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    // Must come before the first archive() call: with a fixed clock and no zone shift, the time
    // stamps are the same on every run and machine.
    setZipTimeSource({fixedNow, utcAt, identity, identity});
    const std::string reader = argv[1], deflate = argv[2];
    // 165,535 words of value 2, low byte first, so only the even bytes are set.
    std::vector<uint8_t> yield(331070, 0);
    for (size_t i = 0; i < yield.size(); i += 2) yield[i] = 2;
    save(reader + "/ours-stage.zip", archive({{u"fsm", yield}}, "", false));
    save(reader + "/ours-varied.zip", archive({{u"fsm", script(3000, 1)}}, "", false));
    // Covers a folder, a name with a backslash in it and a name in capitals within one archive.
    save(reader + "/ours-multi.zip", archive({{u"stage\\fsm", script(500, 2)}, {u"FSM", {1, 2, 3}}}, "", true));
    save(reader + "/ours-locked.zip", archive({{u"fsm", script(800, 3)}}, "pw", false));
    save(reader + "/ours-zip64-end.zip", withZip64End(archive({{u"fsm", script(600, 6)}, {u"b", {4, 5}}}, "", false)));
    // Compressor seeds: level byte, two read-size seed bytes, then the data.
    auto seed = [&](const std::string& name, uint8_t level, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> v = {level, 0x35, 0x01};
        v.insert(v.end(), data.begin(), data.end());
        save(deflate + "/" + name, v);
    };
    seed("script", 7, script(4000, 4));
    std::vector<uint8_t> text;
    const char* words[] = {"laser ", "shield ", "boss ", "stage ", "the\n"};
    // The length is tested only between words, so the text may run a little over: from 5999 bytes,
    // "shield " takes it to 6006.
    std::mt19937 rng(5);
    while (text.size() < 6000) for (const char* p = words[rng() % 5]; *p; p++) text.push_back(uint8_t(*p));
    seed("text", 4, text);
    std::vector<uint8_t> random(3000);
    for (auto& b : random) b = uint8_t(rng());
    seed("random", 0, random);
    // With no data the seed is just its three leading bytes, which covers empty input.
    seed("empty", 8, {});
    return 0;
}
