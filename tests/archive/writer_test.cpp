#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "tests/archive/archive_test_support.h"

using archive_test::FixedClock;

namespace {

struct Archive {
    std::vector<uint8_t> bytes;
    ZipResult result;
};

Archive memoryArchiveOf(const std::vector<uint8_t>& data, uint32_t capacity = 400000,
                        const char* password = "") {
    ZipHandle* h = createMemoryArchive(nullptr, capacity, password);
    EXPECT_NE(h, nullptr);
    Archive a;
    a.result = addArchiveEntryFromMemory(h, u"fsm", data.data(), uint32_t(data.size()));
    const uint8_t* start = nullptr;
    uint32_t length = 0;
    ZipResult got = getArchiveBytes(h, &start, &length);
    if (!a.result) a.result = got;
    if (start) a.bytes.assign(start, start + length);
    closeArchiveWriter(h);
    return a;
}

}  // namespace

TEST(ZipWriter, GameEntryHasTheDocumentedLayout) {
    FixedClock clock;
    std::vector<uint8_t> script = archive_test::inputScript(1, false);
    Archive a = memoryArchiveOf(script, 100000);
    ASSERT_EQ(a.result, zipOk);
    const uint8_t* p = a.bytes.data();
    const size_t n = a.bytes.size();
    ASSERT_GT(n, 130u);
    // Local header at 0.
    EXPECT_EQ(getU32(p), zipLocalSignature);
    EXPECT_EQ(getU16(p + 4), 20);
    EXPECT_EQ(getU16(p + 6), 2);  // the level bit only: rewritten in place
    EXPECT_EQ(getU16(p + 8), 8);
    EXPECT_EQ(getU16(p + 10), 28082);
    EXPECT_EQ(getU16(p + 12), 13981);
    const uint32_t crc = uint32_t(crc32(0, script.data(), uInt(script.size())));
    EXPECT_EQ(getU32(p + 14), crc);
    const uint32_t compressed = getU32(p + 18);
    EXPECT_EQ(getU32(p + 22), 331070u);
    EXPECT_EQ(getU16(p + 26), 3);
    EXPECT_EQ(getU16(p + 28), 17);
    EXPECT_EQ(std::memcmp(p + 30, "fsm", 3), 0);
    // The three local times are equal and the data starts at 50.
    EXPECT_EQ(getU32(p + 38), getU32(p + 42));
    EXPECT_EQ(getU32(p + 42), getU32(p + 46));
    EXPECT_EQ(n, compressed + 130);
    // Central header: 58 bytes before the 22-byte end record.
    const uint8_t* c = p + n - 22 - 58;
    EXPECT_EQ(getU32(c), zipCentralSignature);
    EXPECT_EQ(getU16(c + 4), 0x0B17);
    EXPECT_EQ(getU16(c + 8), 2);
    EXPECT_EQ(getU16(c + 10), 8);
    EXPECT_EQ(getU32(c + 16), crc);
    EXPECT_EQ(getU32(c + 20), compressed);
    EXPECT_EQ(getU32(c + 24), 331070u);
    EXPECT_EQ(getU16(c + 30), 9);
    EXPECT_EQ(getU32(c + 38), 0x80000000u);
    EXPECT_EQ(getU32(c + 42), 0u);
    const uint8_t* e = p + n - 22;
    EXPECT_EQ(getU32(e), zipEndSignature);
    EXPECT_EQ(getU16(e + 8), 1);
    EXPECT_EQ(getU16(e + 10), 1);
    EXPECT_EQ(getU32(e + 12), 58u);
    EXPECT_EQ(getU32(e + 16), 50 + compressed);
}

TEST(ZipWriter, GetBytesEndsOnceAndLaterAddsAreRefused) {
    ZipHandle* h = createMemoryArchive(nullptr, 10000, nullptr);
    ASSERT_NE(h, nullptr);
    uint8_t data[100] = {};
    ASSERT_EQ(addArchiveEntryFromMemory(h, u"a", data, sizeof data), zipOk);
    const uint8_t *s1, *s2;
    uint32_t l1, l2;
    EXPECT_EQ(getArchiveBytes(h, &s1, &l1), zipOk);
    EXPECT_EQ(getArchiveBytes(h, &s2, &l2), zipOk);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(addArchiveEntryFromMemory(h, u"b", data, sizeof data), zipAlreadyEnded);
    EXPECT_EQ(zipLastResult, zipAlreadyEnded);
    EXPECT_EQ(closeArchiveWriter(h), zipOk);
}

TEST(ZipWriter, MemorySinkRefusesAWriteReachingTheCapacity) {
    ZipWriter w;
    ASSERT_EQ(w.create(nullptr, 100, zipSinkMemory), zipOk);
    uint8_t bytes[50] = {};
    EXPECT_EQ(w.write(bytes, 50), 50u);
    EXPECT_EQ(w.write(bytes, 50), 0u);
    EXPECT_EQ(w.error(), zipMemoryFull);
    EXPECT_EQ(w.write(bytes, 49), 49u);
    EXPECT_FALSE(w.seek(100));
    EXPECT_TRUE(w.seek(99));
    ZipWriter zero;
    EXPECT_EQ(zero.create(nullptr, 0, zipSinkMemory), zipMemoryFull);
    EXPECT_EQ(w.create(nullptr, 100, zipSinkMemory), zipInUse);
}

// A full archive reports its error and never a length beyond what memory holds; later adds fail.
TEST(ZipWriter, FullArchiveIsAnErrorWithAnHonestLength) {
    std::vector<uint8_t> random = archive_test::randomBytes(331070, 5);
    for (uint32_t capacity : {60u, 100000u, 331070u}) {
        ZipHandle* h = createMemoryArchive(nullptr, capacity, "");
        ASSERT_NE(h, nullptr);
        ZipResult added = addArchiveEntryFromMemory(h, u"fsm", random.data(), uint32_t(random.size()));
        EXPECT_NE(added, zipOk) << capacity;
        EXPECT_EQ(addArchiveEntryFromMemory(h, u"x", random.data(), 10), zipFailedBefore);
        const uint8_t* start;
        uint32_t length = 0;
        EXPECT_NE(getArchiveBytes(h, &start, &length), zipOk);
        EXPECT_LT(length, capacity);
        closeArchiveWriter(h);
    }
    // With room enough the same entry fits: stored blocks cost a few bytes each.
    ZipHandle* h = createMemoryArchive(nullptr, 400000, "");
    EXPECT_EQ(addArchiveEntryFromMemory(h, u"fsm", random.data(), uint32_t(random.size())), zipOk);
    const uint8_t* start;
    uint32_t length;
    EXPECT_EQ(getArchiveBytes(h, &start, &length), zipOk);
    EXPECT_LT(length, 331070u + 130 + 5 * 22);
    closeArchiveWriter(h);
}

TEST(ZipWriter, CallersBlockIsUsedDirectly) {
    std::vector<uint8_t> block(5000, 0xEE);
    ZipHandle* h = createMemoryArchive(block.data(), uint32_t(block.size()), nullptr);
    uint8_t data[300] = {1, 2, 3};
    ASSERT_EQ(addArchiveEntryFromMemory(h, u"a", data, sizeof data), zipOk);
    const uint8_t* start;
    uint32_t length;
    ASSERT_EQ(getArchiveBytes(h, &start, &length), zipOk);
    EXPECT_EQ(start, block.data());
    EXPECT_EQ(block[length], 0xEE);
    closeArchiveWriter(h);
}

TEST(ZipWriter, FoldersNamesAndArguments) {
    FixedClock clock;
    ZipHandle* h = createMemoryArchive(nullptr, 100000, nullptr);
    uint8_t data[10] = {};
    EXPECT_EQ(addArchiveEntry(h, u"replay\\stage", nullptr, 0, zipSourceFolder), zipOk);
    EXPECT_EQ(addArchiveEntryFromMemory(h, u"replay\\stage\\fsm", data, sizeof data), zipOk);
    EXPECT_EQ(addArchiveEntryFromMemory(h, u"", data, sizeof data), zipBadArgument);
    EXPECT_EQ(addArchiveEntryFromMemory(h, u"null", nullptr, 5), zipBadArgument);
    EXPECT_EQ(addArchiveEntry(h, u"kind", data, 1, 5), zipBadArgument);
    // Names beyond the record's 259 characters or bytes are refused, not cut.
    std::u16string longest(259, u'n'), tooLong(260, u'n'), wideBytes(130, u'\u00e9');
    EXPECT_EQ(addArchiveEntryFromMemory(h, longest.c_str(), data, 1), zipOk);
    EXPECT_EQ(addArchiveEntryFromMemory(h, tooLong.c_str(), data, 1), zipBadArgument);
    EXPECT_EQ(addArchiveEntryFromMemory(h, wideBytes.c_str(), data, 1), zipBadArgument);
    EXPECT_EQ(addArchiveEntry(h, longest.c_str(), nullptr, 0, zipSourceFolder), zipBadArgument);
    EXPECT_EQ(addArchiveEntry(h, longest.substr(1).c_str(), nullptr, 0, zipSourceFolder), zipOk);

    const uint8_t* start;
    uint32_t length;
    ASSERT_EQ(getArchiveBytes(h, &start, &length), zipOk);
    // The folder: its own header first, '/' added, stored, no data, folder attributes.
    EXPECT_EQ(getU16(start + 8), 0);
    EXPECT_EQ(getU16(start + 26), 13);
    EXPECT_EQ(std::memcmp(start + 30, "replay/stage/", 13), 0);
    const uint8_t* end = start + length - 22;
    const uint8_t* c = start + getU32(end + 16);
    EXPECT_EQ(getU32(c + 20), 0u);
    EXPECT_EQ(getU32(c + 38), 0x41C00010u);
    c += 46 + 13 + 9;
    EXPECT_EQ(getU16(c + 28), 16);
    EXPECT_EQ(std::memcmp(c + 46, "replay/stage/fsm", 16), 0);
    EXPECT_EQ(getU16(end + 10), 4);
    closeArchiveWriter(h);
}

TEST(ZipWriter, HandleChecks) {
    const uint8_t* start = reinterpret_cast<const uint8_t*>(1);
    uint32_t length = 7;
    EXPECT_EQ(getArchiveBytes(nullptr, &start, &length), zipBadArgument);
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(addArchiveEntryFromMemory(nullptr, u"a", "x", 1), zipBadArgument);
    EXPECT_EQ(closeArchiveWriter(nullptr), zipBadArgument);
    EXPECT_FALSE(isReaderHandle(nullptr));

    ZipHandle* writer = createMemoryArchive(nullptr, 1000, "");
    EXPECT_FALSE(isReaderHandle(writer));
    ASSERT_EQ(addArchiveEntryFromMemory(writer, u"a", "x", 1), zipOk);
    ASSERT_EQ(getArchiveBytes(writer, &start, &length), zipOk);
    std::vector<uint8_t> bytes(start, start + length);
    ZipHandle* reader = openMemoryArchive(bytes.data(), uint32_t(bytes.size()), "");
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(isReaderHandle(reader));
    EXPECT_EQ(addArchiveEntryFromMemory(reader, u"a", "x", 1), zipWrongHandleKind);
    EXPECT_EQ(getArchiveBytes(reader, &start, &length), zipWrongHandleKind);
    EXPECT_EQ(closeArchiveWriter(reader), zipWrongHandleKind);
    int32_t index;
    EXPECT_EQ(findArchiveEntry(writer, u"a", false, &index, nullptr), zipWrongHandleKind);
    EXPECT_EQ(closeArchiveReader(writer), zipWrongHandleKind);
    EXPECT_EQ(closeArchiveReader(reader), zipOk);
    EXPECT_EQ(closeArchiveWriter(writer), zipOk);
    EXPECT_EQ(createArchiveWriter(nullptr, 10, 9, nullptr), nullptr);
    EXPECT_EQ(zipLastResult, zipBadArgument);
}

TEST(ZipWriter, PasswordMeansEncryptionWithADescriptor) {
    std::vector<uint8_t> data = archive_test::textBytes(5000);
    Archive plain = memoryArchiveOf(data, 100000, "");
    ASSERT_EQ(plain.result, zipOk);
    Archive locked = memoryArchiveOf(data, 100000, "pw");
    ASSERT_EQ(locked.result, zipOk);
    // Plain: flags 2 and no descriptor. Encrypted: flags 9 both sides, 12 more bytes, descriptor.
    EXPECT_EQ(getU16(plain.bytes.data() + 6), 2);
    EXPECT_EQ(getU16(locked.bytes.data() + 6), 9);
    const uint8_t* c = locked.bytes.data() + locked.bytes.size() - 22 - 58;
    EXPECT_EQ(getU16(c + 8), 9);
    const uint32_t compressed = getU32(c + 20);
    const uint8_t* plainCentral = plain.bytes.data() + plain.bytes.size() - 22 - 58;
    EXPECT_EQ(compressed, getU32(plainCentral + 20) + 12);
    const uint8_t* descriptor = locked.bytes.data() + 50 + compressed;
    EXPECT_EQ(getU32(descriptor), zipDescriptorSignature);
    EXPECT_EQ(getU32(descriptor + 4), getU32(c + 16));
    EXPECT_EQ(locked.bytes.size(), compressed + 130 + 16);
}

TEST(ZipWriter, FileSinksAndSources) {
    FixedClock clock;
    archive_test::TempDir dir;
    std::vector<uint8_t> data = archive_test::textBytes(70000);
    archive_test::writeFile(dir.file("source.txt"), data);
    // A file created by name, a file source by name and by descriptor.
    std::u16string target = utf8ToWide(dir.file("out.zip").data(), dir.file("out.zip").size());
    std::u16string source = utf8ToWide(dir.file("source.txt").data(), dir.file("source.txt").size());
    ZipHandle* h = createArchiveWriter(target.c_str(), 0, zipSinkFile, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(addArchiveEntry(h, u"by-name.txt", source.c_str(), 0, zipSourceFile), zipOk);
    int fd = open(dir.file("source.txt").c_str(), O_RDONLY);
    EXPECT_EQ(addArchiveEntry(h, u"by-fd.txt", &fd, 0, zipSourceHandle), zipOk);
    close(fd);
    std::u16string missing = source + u".missing";
    EXPECT_EQ(addArchiveEntry(h, u"missing", missing.c_str(), 0, zipSourceFile), zipFileError);
    const uint8_t* start;
    uint32_t length;
    EXPECT_EQ(getArchiveBytes(h, &start, &length), zipNotInMemory);
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(closeArchiveWriter(h), zipOk);

    std::vector<uint8_t> bytes = archive_test::readFile(dir.file("out.zip"));
    ZipHandle* r = openMemoryArchive(bytes.data(), uint32_t(bytes.size()), nullptr);
    ASSERT_NE(r, nullptr);
    std::vector<uint8_t> back(data.size());
    for (int32_t i = 0; i < 2; i++) {
        ZipEntryInfo info;
        ASSERT_EQ(findArchiveEntry(r, i == 0 ? u"by-name.txt" : u"by-fd.txt", false, nullptr, &info), zipOk);
        EXPECT_EQ(info.attributes, 0x20u);  // host 11: the low byte holds the attributes
        EXPECT_EQ(extractArchiveEntryToMemory(r, i, back.data(), uint32_t(back.size())), zipOk);
        EXPECT_EQ(back, data);
    }
    closeArchiveReader(r);

    // A pipe can't seek: the entry ends with a data descriptor, and flags keep bit 3.
    archive_test::DrainedPipe sink;
    h = createArchiveWriter(sink.writingEnd(), 0, zipSinkHandle, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(addArchiveEntryFromMemory(h, u"piped", data.data(), uint32_t(data.size())), zipOk);
    EXPECT_EQ(closeArchiveWriter(h), zipOk);
    const std::vector<uint8_t> piped = sink.finish();
    ASSERT_GT(piped.size(), 100u);
    EXPECT_EQ(getU16(piped.data() + 6), 8);
    const uint8_t* c = piped.data() + piped.size() - 22 - 46 - 5 - 9;
    EXPECT_EQ(getU32(c), zipCentralSignature);
    EXPECT_EQ(getU16(c + 8), 8);
    r = openMemoryArchive(piped.data(), uint32_t(piped.size()), nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(extractArchiveEntryToMemory(r, 0, back.data(), uint32_t(back.size())), zipOk);
    EXPECT_EQ(back, data);
    closeArchiveReader(r);
}

namespace {

// A source handed to the writer as a descriptor: fd, the length to declare, and what to close.
struct FdSource {
    int fd = -1;
    uint32_t declared = 0;
};

// A pipe already holding bytes, its writing end closed: unseekable, so the writer believes
// the declared length.
FdSource pipeSource(const std::vector<uint8_t>& bytes, uint32_t declared) {
    return {archive_test::pipeHolding(bytes), declared};
}

// Adds "a", then the given source as "bad", then "b"; gives the result of the middle add and
// the archive.
struct Sandwich {
    ZipResult middle;
    ZipResult after;
    ZipResult ended;
};

Sandwich addAround(ZipHandle* h, const std::function<ZipResult(ZipHandle*)>& middle) {
    const std::vector<uint8_t> a = archive_test::textBytes(3000), b = {1, 2, 3};
    Sandwich s{};
    EXPECT_EQ(addArchiveEntryFromMemory(h, u"a", a.data(), uint32_t(a.size())), zipOk);
    s.middle = middle(h);
    s.after = addArchiveEntryFromMemory(h, u"b", b.data(), uint32_t(b.size()));
    return s;
}

std::vector<uint8_t> memoryBytesAround(const std::function<ZipResult(ZipHandle*)>& middle, Sandwich* s) {
    ZipHandle* h = createMemoryArchive(nullptr, 200000, "");
    *s = addAround(h, middle);
    const uint8_t* start = nullptr;
    uint32_t length = 0;
    s->ended = getArchiveBytes(h, &start, &length);
    std::vector<uint8_t> bytes(start, start + length);
    closeArchiveWriter(h);
    return bytes;
}

ZipResult nothing(ZipHandle*) { return zipOk; }

}  // namespace

// A source that fails or gives another number of bytes than it declared is refused, and the
// archive comes out as if it had never been added: byte for byte, in memory and in a file.
TEST(ZipWriter, FailingOrShortSourcesLeaveNoEntry) {
    FixedClock clock;
    archive_test::TempDir dir;
    const std::vector<uint8_t> data = archive_test::randomBytes(5000, 21);
    archive_test::writeFile(dir.file("source.bin"), data);
    std::filesystem::create_directories(dir.path() / "folder");
    const struct {
        const char* what;
        std::function<FdSource()> make;
    } cases[] = {
        {"descriptor open for writing only",
         [&] { return FdSource{open(dir.file("source.bin").c_str(), O_WRONLY), 0}; }},
        {"a folder read as a file", [&] { return FdSource{open(dir.file("folder").c_str(), O_RDONLY), 0}; }},
        {"pipe declaring 5,000 bytes, giving 2,000",
         [&] { return pipeSource({data.begin(), data.begin() + 2000}, 5000); }},
        {"pipe declaring 2,000 bytes, giving 5,000", [&] { return pipeSource(data, 2000); }},
    };
    Sandwich s;
    const std::vector<uint8_t> reference = memoryBytesAround(nothing, &s);
    ASSERT_EQ(s.ended, zipOk);
    const std::string path = dir.file("out.zip");
    const std::u16string widePath = utf8ToWide(path.data(), path.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto addBad = [&](ZipHandle* h) {
            FdSource src = c.make();
            EXPECT_GE(src.fd, 0);
            ZipResult r = addArchiveEntry(h, u"bad", &src.fd, src.declared, zipSourceHandle);
            close(src.fd);
            return r;
        };
        EXPECT_TRUE(archive_test::sameBytes(memoryBytesAround(addBad, &s), reference));
        EXPECT_EQ(s.middle, zipWriteError);
        EXPECT_EQ(s.after, zipOk);
        EXPECT_EQ(s.ended, zipOk);
        // A file sink is cut back to the end record.
        ZipHandle* h = createArchiveWriter(widePath.c_str(), 0, zipSinkFile, "");
        s = addAround(h, addBad);
        EXPECT_EQ(s.middle, zipWriteError);
        EXPECT_EQ(closeArchiveWriter(h), zipOk);
        EXPECT_TRUE(archive_test::sameBytes(archive_test::readFile(path), reference));
    }
    // A pipe that gives what it declares, or declares nothing, is stored.
    for (uint32_t declared : {5000u, 0u}) {
        ZipHandle* h = createMemoryArchive(nullptr, 100000, "");
        FdSource src = pipeSource(data, declared);
        EXPECT_EQ(addArchiveEntry(h, u"piped", &src.fd, src.declared, zipSourceHandle), zipOk) << declared;
        close(src.fd);
        const uint8_t* start;
        uint32_t length;
        ASSERT_EQ(getArchiveBytes(h, &start, &length), zipOk);
        ZipHandle* r = openMemoryArchive(start, length, "");
        std::vector<uint8_t> back(data.size());
        EXPECT_EQ(extractArchiveEntryToMemory(r, 0, back.data(), uint32_t(back.size())), zipOk);
        EXPECT_EQ(back, data);
        closeArchiveReader(r);
        closeArchiveWriter(h);
    }
}

// Into a pipe a refused entry can't be taken back: the writer takes nothing more and says so.
TEST(ZipWriter, FailedSourceIntoAPipeFailsTheArchive) {
    archive_test::DrainedPipe sink;
    ZipHandle* h = createArchiveWriter(sink.writingEnd(), 0, zipSinkHandle, nullptr);
    ASSERT_NE(h, nullptr);
    const std::vector<uint8_t> data = archive_test::textBytes(4000);
    EXPECT_EQ(addArchiveEntryFromMemory(h, u"a", data.data(), uint32_t(data.size())), zipOk);
    FdSource src = pipeSource({data.begin(), data.begin() + 100}, 4000);
    EXPECT_EQ(addArchiveEntry(h, u"short", &src.fd, src.declared, zipSourceHandle), zipWriteError);
    close(src.fd);
    EXPECT_EQ(addArchiveEntryFromMemory(h, u"b", data.data(), 10), zipFailedBefore);
    EXPECT_EQ(closeArchiveWriter(h), zipWriteError);
    const std::vector<uint8_t> piped = sink.finish();
    // What did arrive still lists only the whole entry.
    ZipHandle* r = openMemoryArchive(piped.data(), uint32_t(piped.size()), nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(static_cast<ZipReader*>(r->object)->entryCount(), 1);
    std::vector<uint8_t> back(data.size());
    EXPECT_EQ(extractArchiveEntryToMemory(r, 0, back.data(), uint32_t(back.size())), zipOk);
    EXPECT_EQ(back, data);
    closeArchiveReader(r);
}

// Sizes are 32-bit and all ones marks Zip64, which this writer doesn't write: a source of
// 0xFFFFFFFF bytes or more is refused before anything is written. The big sources are
// memory-backed files that were only given a length.
TEST(ZipWriter, SourcesOf4GiBAndMoreAreRefused) {
    FixedClock clock;
    Sandwich s;
    const std::vector<uint8_t> reference = memoryBytesAround(nothing, &s);
    ASSERT_EQ(s.ended, zipOk);
    for (uint64_t size : {uint64_t(0xFFFFFFFFu), uint64_t(1) << 32, uint64_t(5) << 30}) {
        for (int32_t kind : {zipSourceHandle, zipSourceFile}) {
            SCOPED_TRACE(std::to_string(size) + (kind == zipSourceFile ? " by name" : " by descriptor"));
            int fd = memfd_create("big-source", MFD_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(ftruncate(fd, off_t(size)), 0);
            struct stat st{};
            ASSERT_EQ(fstat(fd, &st), 0);
            ASSERT_EQ(uint64_t(st.st_size), size);
            const std::string name = "/proc/self/fd/" + std::to_string(fd);
            const std::u16string wideName = utf8ToWide(name.data(), name.size());
            auto addBig = [&](ZipHandle* h) {
                return kind == zipSourceFile ? addArchiveEntry(h, u"big", wideName.c_str(), 0, zipSourceFile)
                                             : addArchiveEntry(h, u"big", &fd, 0, zipSourceHandle);
            };
            EXPECT_TRUE(archive_test::sameBytes(memoryBytesAround(addBig, &s), reference));
            EXPECT_EQ(s.middle, zipTooLarge);
            EXPECT_EQ(s.after, zipOk);
            EXPECT_EQ(s.ended, zipOk);
            close(fd);
        }
    }
    // A memory block of 0xFFFFFFFF bytes is refused before a byte of it is read.
    const uint8_t one = 1;
    auto addBig = [&](ZipHandle* h) { return addArchiveEntryFromMemory(h, u"big", &one, 0xFFFFFFFFu); };
    EXPECT_TRUE(archive_test::sameBytes(memoryBytesAround(addBig, &s), reference));
    EXPECT_EQ(s.middle, zipTooLarge);
}

// The end record counts entries in 16 bits: the 65,536th entry is refused, the 65,535 read back.
TEST(ZipWriter, The65536thEntryIsRefused) {
    ZipHandle* h = createMemoryArchive(nullptr, 8000000, "");
    char16_t name[] = u"f00000/";
    auto setName = [&](uint32_t i) {
        for (int k = 5; k >= 1; k--, i /= 10) name[k] = char16_t(u'0' + i % 10);
    };
    for (uint32_t i = 0; i < 65535; i++) {
        setName(i);
        ASSERT_EQ(addArchiveEntry(h, name, nullptr, 0, zipSourceFolder), zipOk) << i;
    }
    const uint8_t data[4] = {1, 2, 3, 4};
    setName(65535);
    EXPECT_EQ(addArchiveEntry(h, name, nullptr, 0, zipSourceFolder), zipTooLarge);
    EXPECT_EQ(addArchiveEntryFromMemory(h, u"one more", data, sizeof data), zipTooLarge);
    const uint8_t* start;
    uint32_t length;
    ASSERT_EQ(getArchiveBytes(h, &start, &length), zipOk);
    EXPECT_EQ(getU16(start + length - 22 + 10), 0xFFFF);
    ZipHandle* r = openMemoryArchive(start, length, "");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(static_cast<ZipReader*>(r->object)->entryCount(), 65535);
    int32_t index = -1;
    EXPECT_EQ(findArchiveEntry(r, u"f65534/", false, &index, nullptr), zipOk);
    EXPECT_EQ(index, 65534);
    EXPECT_EQ(findArchiveEntry(r, u"one more", false, &index, nullptr), zipNotFound);
    closeArchiveReader(r);
    closeArchiveWriter(h);
}

// Names beyond ASCII carry the UTF-8 flag in both headers; ASCII names, the game's among them,
// don't.
TEST(ZipWriter, Utf8FlagOnlyForNonAsciiNames) {
    ZipHandle* h = createMemoryArchive(nullptr, 10000, "");
    const uint8_t data[3] = {1, 2, 3};
    ASSERT_EQ(addArchiveEntryFromMemory(h, u"fsm", data, sizeof data), zipOk);
    ASSERT_EQ(addArchiveEntryFromMemory(h, u"\u00e9tape", data, sizeof data), zipOk);
    ASSERT_EQ(addArchiveEntry(h, u"d\u00e9j\u00e0", nullptr, 0, zipSourceFolder), zipOk);
    const uint8_t* start;
    uint32_t length;
    ASSERT_EQ(getArchiveBytes(h, &start, &length), zipOk);
    const uint8_t* p = start;
    const uint8_t* c = start + getU32(start + length - 22 + 16);
    for (uint16_t expected : {uint16_t(2), uint16_t(0x802), uint16_t(0x800)}) {
        EXPECT_EQ(getU16(p + 6), expected);
        EXPECT_EQ(getU16(c + 8), expected);
        p += 30 + getU16(p + 26) + getU16(p + 28) + getU32(p + 18);
        c += 46 + getU16(c + 28) + getU16(c + 30) + getU16(c + 32);
    }
    closeArchiveWriter(h);
}

// DOS words hold the file's time in local time; the "UT" field keeps it in UTC.
TEST(ZipWriter, FileSourcesGetLocalDosTimes) {
    archive_test::TempDir dir;
    archive_test::writeFile(dir.file("f.txt"), std::string("text"));
    // 2007-04-29 10:45:37 UTC, which is 13:45:37 three hours east.
    const time_t utc = 1177843537;
    struct timespec times[2] = {{utc, 0}, {utc, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file("f.txt").c_str(), times, 0), 0);
    // The process's time zone, three hours east of UTC, for this test only.
    struct ZoneEast3 {
        bool had = getenv("TZ") != nullptr;
        std::string saved = had ? getenv("TZ") : "";
        ZoneEast3() { setenv("TZ", "SKY-3", 1), tzset(); }
        ~ZoneEast3() { had ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ"), tzset(); }
    } zone;
    ZipHandle* h = createMemoryArchive(nullptr, 10000, "");
    const std::string path = dir.file("f.txt");
    const std::u16string wide = utf8ToWide(path.data(), path.size());
    EXPECT_EQ(addArchiveEntry(h, u"f.txt", wide.c_str(), 0, zipSourceFile), zipOk);
    const uint8_t* start;
    uint32_t length;
    ASSERT_EQ(getArchiveBytes(h, &start, &length), zipOk);
    EXPECT_EQ(getU16(start + 10), 28082);
    EXPECT_EQ(getU16(start + 12), 13981);
    EXPECT_EQ(getU32(start + 30 + 5 + 5), uint32_t(utc));
    // Read back, without the "UT" field the DOS words are taken as local time.
    std::vector<uint8_t> bytes(start, start + length);
    closeArchiveWriter(h);
    const size_t central = getU32(bytes.data() + bytes.size() - 22 + 16);
    putU16(bytes.data() + 30 + 5, 0x5858);  // the local "UT" tag renamed
    ZipHandle* r = openMemoryArchive(bytes.data(), uint32_t(bytes.size()), "");
    ZipEntryInfo info;
    EXPECT_EQ(findArchiveEntry(r, u"f.txt", false, nullptr, &info), zipOk);
    EXPECT_EQ(info.modificationTime, unixToFileTime(uint32_t(utc - 1)));  // DOS keeps even seconds
    EXPECT_EQ(getU16(bytes.data() + central + 12), 28082);
    closeArchiveReader(r);
}

namespace {
int64_t clockSeconds = 0;
int64_t testClock() { return clockSeconds; }
}  // namespace

// An entry from memory stamps "UT" with the clock's own seconds, and its DOS words with
// the wall time of that second, on both sides of the hour repeated when the clocks go
// back (02:00-03:00 twice on 2023-10-29 in this zone, a rule that needs no zone files).
TEST(ZipWriter, MemoryEntryStampIsTheClocksSecondInTheRepeatedHour) {
    archive_test::TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    FixedClock restore;  // puts the C library's clock back at the end
    const ZipTimeSource& libc = libcZipTimeSource();
    setZipTimeSource({testClock, libc.localAt, libc.localToUtc, libc.utcToLocal});
    const struct {
        int64_t utc;
        int hour, minute;  // the wall time shown
    } cases[] = {
        {1698537599, 1, 59},  // 23:59:59 UTC, the last second before the double hour
        {1698539400, 2, 30},  // 00:30 UTC: 02:30 summer time, the first time round
        {1698543000, 2, 30},  // 01:30 UTC: 02:30 winter time, the repeated hour
        {1698544799, 2, 59},  // its last second
        {1698544800, 3, 0},   // 02:00 UTC: 03:00, past it
    };
    const uint8_t data[] = {'s', 'k', 'y'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utc);
        clockSeconds = c.utc;
        ZipHandle* h = createMemoryArchive(nullptr, 1000, "");
        ASSERT_EQ(addArchiveEntryFromMemory(h, u"fsm", data, sizeof data), zipOk);
        const uint8_t* start;
        uint32_t length;
        ASSERT_EQ(getArchiveBytes(h, &start, &length), zipOk);
        const std::vector<uint8_t> bytes(start, start + length);
        closeArchiveWriter(h);
        // Local "UT" after the 3-byte name: tag, size, flags, then three times.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(getU32(bytes.data() + 30 + 3 + 5 + 4 * i), uint32_t(c.utc)) << i;
        const size_t central = getU32(bytes.data() + bytes.size() - 22 + 16);
        EXPECT_EQ(getU32(bytes.data() + central + 46 + 3 + 5), uint32_t(c.utc));
        const uint16_t dosTime = getU16(bytes.data() + 10);
        EXPECT_EQ(dosTime >> 11, c.hour);
        EXPECT_EQ((dosTime >> 5) & 63, c.minute);
        EXPECT_EQ(getU16(bytes.data() + 12), 29 | 10 << 5 | (2023 - 1980) << 9);
    }
}
