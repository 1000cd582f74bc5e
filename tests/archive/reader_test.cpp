/*
 * Exercises the archive reader end to end: archives are built in memory, opened, searched,
 * described and extracted, and the result codes are compared with exact values. Input comes from
 * three sources: the project's own writer, a one-entry builder that uses the library's header
 * functions, and a raw byte builder for layouts the writer doesn't produce. Many tests then
 * overwrite single header fields at fixed ZIP offsets. Two layers are checked, the handle
 * functions and the directory functions beneath them, and the same damage often has a different
 * code in each. A failed open leaves its reason in the shared unzipLastResult, so that value is
 * read before the next open.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <zlib.h>

#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "tests/archive/archive_test_support.h"

using archive_test::FixedClock;

namespace {

// Runs the entries through the writer and returns the finished archive as an independent vector.
// Entries keep the order of the list, so the first has index 0 when the archive is read back. An
// empty password is the default.
std::vector<uint8_t> writeArchive(const std::vector<std::pair<std::u16string, std::vector<uint8_t>>>& entries,
                                  const char* password = "") {
    ZipHandle* h = createMemoryArchive(nullptr, 2000000, password);
    for (const auto& [name, data] : entries)
        EXPECT_EQ(addArchiveEntryFromMemory(h, name.c_str(), data.data(), uint32_t(data.size())), zipOk);
    // start points at bytes obtained through the writer's handle, so they are copied into a vector
    // before the handle is closed.
    const uint8_t* start;
    uint32_t length;
    EXPECT_EQ(getArchiveBytes(h, &start, &length), zipOk);
    std::vector<uint8_t> bytes(start, start + length);
    closeArchiveWriter(h);
    return bytes;
}

// The one entry is named "fsm", three bytes long, and the tests rely on that when they compute
// offsets: the data starts at 30 + 3 + 17 = 50 and the central record takes 46 + 3 + 9 = 58 bytes.
std::vector<uint8_t> gameArchive(const std::vector<uint8_t>& script) {
    return writeArchive({{u"fsm", script}});
}

// Builds a one-entry stored archive by hand; adjust changes the record before it is written.
std::vector<uint8_t> storedArchive(const std::string& name, const std::vector<uint8_t>& data,
                                   const std::function<void(ZipEntryRecord&)>& adjust = nullptr,
                                   const uint8_t* localExtra = nullptr) {
    ZipEntryRecord r;
    // The high byte names the host system, 3 for Unix, which decides how the external attributes
    // below are read.
    r.versionMadeBy = 0x0317;
    r.versionNeeded = 10;
    r.method = 0;
    // The DOS date sits in the upper 16 bits and the time in the lower 16. The time stamp test
    // expects this value back when the extra field gives no usable times.
    r.dosStamp = (13981u << 16) | 28082u;
    r.crc32 = uint32_t(crc32(0, data.data(), uInt(data.size())));
    // Method 0 stores the data as it is, so both sizes are equal unless adjust separates them.
    r.compressedSize = r.uncompressedSize = uint32_t(data.size());
    std::memcpy(r.name, name.data(), name.size());
    r.nameLength = uint32_t(name.size());
    r.localExtraLength = zipLocalExtraSize;
    r.centralExtraLength = zipCentralExtraSize;
    // The three values come back as modification, access and creation time, in that order, in
    // seconds of Unix time.
    buildTimeStampExtras(1000, 2000, 3000, r.localExtra, r.centralExtra);
    // A replacement must supply the full zipLocalExtraSize bytes, because the length isn't passed
    // along. The central extra field keeps its normal content.
    if (localExtra) std::memcpy(r.localExtra, localExtra, zipLocalExtraSize);
    // The upper 16 bits are a Unix mode: 0x81A4 is octal 100644, a regular file with rw-r--r--.
    r.externalAttributes = 0x81A40000u;
    // This runs after the other fields are filled in, so a test can override them. The data copied
    // below isn't affected, which lets the headers claim sizes, a method or a CRC that the data
    // doesn't have.
    if (adjust) adjust(r);
    // The 1,000 spare bytes hold both headers and the end record. Apart from the name, which is
    // written twice, these take 30 + 17 + 46 + 9 + 22 = 124 bytes, so short names fit easily.
    std::vector<uint8_t> out(1000 + data.size());
    size_t n = buildLocalHeader(r, out.data());
    if (!data.empty()) std::memcpy(out.data() + n, data.data(), data.size());
    n += data.size();
    // The directory starts where the data ends. This offset is kept before n moves on, since the
    // end record needs it and also the directory's size, n minus this offset.
    uint32_t directory = uint32_t(n);
    n += buildCentralHeader(r, out.data() + n);
    n += buildEndRecord(1, uint32_t(n - directory), directory, out.data() + n);
    out.resize(n);
    return out;
}

// Returns null when the archive is refused, with the reason in unzipLastResult. The tests keep the
// vector alive until the handle is closed. The name is shared with the POSIX call: a plain open is
// resolved by its argument types, and the tests write ::open where they want the system's
// function.
ZipHandle* open(const std::vector<uint8_t>& bytes, const char* password = "") {
    return openMemoryArchive(bytes.data(), uint32_t(bytes.size()), password);
}

}  // namespace

TEST(ZipReader, GameArchiveIsFoundDescribedAndExtracted) {
    // The clock has to be in place before the archive is built, because the times the writer
    // records are compared with it further down.
    FixedClock clock;
    std::vector<uint8_t> script = archive_test::inputScript(2, true);
    std::vector<uint8_t> bytes = gameArchive(script);
    ZipHandle* h = open(bytes);
    ASSERT_NE(h, nullptr);
    // The start value is neither a valid index nor the -1 of a failed find, so the check below
    // shows that the find wrote it.
    int32_t index = -5;
    ZipEntryInfo info;
    ASSERT_EQ(findArchiveEntry(h, u"fsm", false, &index, &info), zipOk);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(info.index, 0);
    EXPECT_EQ(std::u16string(info.name), u"fsm");
    EXPECT_EQ(info.attributes, 0u);
    EXPECT_EQ(info.uncompressedSize, 331070u);
    // The 130 bytes are what surrounds the data: a local header of 30 + 3 + 17, a central record
    // of 46 + 3 + 9 and an end record of 22, which is 50 + 58 + 22.
    EXPECT_EQ(info.compressedSize, bytes.size() - 130);
    // All three times come from the "UT" field: the clock's wall time counted as UTC.
    const uint64_t expected = unixToFileTime(uint32_t(fileTimeToUnix(systemTimeToFileTime(archive_test::fixedNow()))));
    EXPECT_EQ(info.modificationTime, expected);
    EXPECT_EQ(info.accessTime, expected);
    EXPECT_EQ(info.creationTime, expected);

    std::vector<uint8_t> out(331070);
    // The buffer holds the entire entry, so one call finishes it with zipOk. That also ends the
    // read, and the chunked extraction below starts at the first byte again.
    EXPECT_EQ(extractArchiveEntryToMemory(h, index, out.data(), uint32_t(out.size())), zipOk);
    EXPECT_EQ(out, script);
    // In chunks: three full buffers, then the remaining 31,070 bytes.
    std::vector<uint8_t> chunked;
    std::vector<uint8_t> buffer(100000);
    ZipResult r;
    int calls = 0;
    // Repeated calls with the same index continue where the last one stopped. 331,070 bytes in
    // buffers of 100,000 make three calls with zipMoreData and a fourth with zipOk. The limit of
    // ten calls ends the loop if the reader keeps reporting more data.
    do {
        r = extractArchiveEntryToMemory(h, index, buffer.data(), uint32_t(buffer.size()));
        calls++;
        // The call returns a result code and no byte count. A zipMoreData means the buffer was
        // filled; the last piece is whatever the script still lacks, here 331,070 - 300,000.
        size_t got = r == zipMoreData ? buffer.size() : script.size() - chunked.size();
        chunked.insert(chunked.end(), buffer.begin(), buffer.begin() + long(got));
        EXPECT_EQ(r, calls < 4 ? zipMoreData : zipOk) << calls;
    } while (r == zipMoreData && calls < 10);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(chunked, script);
    EXPECT_EQ(closeArchiveReader(h), zipOk);
}

TEST(ZipReader, FindByCaseAndMissingNames) {
    // The first name mixes upper and lower case so that the exact and the case-blind search give
    // different answers for the same query.
    std::vector<uint8_t> bytes = writeArchive({{u"Stage/Fsm", {1, 2, 3}}, {u"other", {4}}});
    ZipHandle* h = open(bytes);
    ASSERT_NE(h, nullptr);
    int32_t index = 7;
    ZipEntryInfo info;
    // The third argument selects the case-blind search. Without it the lower-case query fails, and
    // the failure overwrites both index and info.index with -1, so no earlier index survives a
    // failed find.
    EXPECT_EQ(findArchiveEntry(h, u"stage/fsm", false, &index, &info), zipNotFound);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(info.index, -1);
    EXPECT_EQ(findArchiveEntry(h, u"stage/fsm", true, &index, &info), zipOk);
    EXPECT_EQ(index, 0);
    // The description is optional: a null info asks for the index alone.
    EXPECT_EQ(findArchiveEntry(h, u"other", false, &index, nullptr), zipOk);
    EXPECT_EQ(index, 1);
    // A name has to match in full; "oth" is merely the beginning of a stored name.
    EXPECT_EQ(findArchiveEntry(h, u"oth", false, &index, nullptr), zipNotFound);
    // 300 characters are more than the 259 an entry name can have here. The find must answer
    // zipNotFound, as for any other missing name, and not with an error of its own.
    std::u16string tooLong(300, u'a');
    EXPECT_EQ(findArchiveEntry(h, tooLong.c_str(), false, &index, nullptr), zipNotFound);
    // The index of a failed find is refused by extraction instead of being read as an entry.
    uint8_t out[16];
    EXPECT_EQ(extractArchiveEntryToMemory(h, -1, out, sizeof out), zipBadArgument);
    // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(extractArchiveEntryToMemory(h, 2, out, sizeof out), zipBadArgument);
    // A reader handle carries its ZipReader in object. The cast gives access to methods the handle
    // functions don't offer; the same bounds apply to them.
    ZipReader* reader = static_cast<ZipReader*>(h->object);
    EXPECT_EQ(reader->getEntry(-1, &info), zipBadArgument);
    EXPECT_EQ(reader->getEntry(2, &info), zipBadArgument);
    EXPECT_EQ(reader->getEntry(1, &info), zipOk);
    EXPECT_EQ(std::u16string(info.name), u"other");
    EXPECT_EQ(findArchiveEntry(nullptr, u"x", false, &index, &info), zipBadArgument);
    closeArchiveReader(h);
}

TEST(ZipReader, NotAnArchive) {
    std::vector<uint8_t> junk = archive_test::randomBytes(5000, 1);
    // The reason is checked straight after each failed open, because the next one replaces it.
    EXPECT_EQ(open(junk), nullptr);
    EXPECT_EQ(unzipLastResult, zipFileError);
    // Null with length 0 is taken as empty input that holds no archive, zipFileError. Null with
    // length 10 claims bytes that can't exist, which is zipBadArgument.
    EXPECT_EQ(openMemoryArchive(nullptr, 0, ""), nullptr);
    EXPECT_EQ(unzipLastResult, zipFileError);
    EXPECT_EQ(openMemoryArchive(nullptr, 10, ""), nullptr);
    EXPECT_EQ(unzipLastResult, zipBadArgument);
    // The third argument is the kind of source, and 7 isn't one the function accepts, so the data
    // isn't the reason for the refusal.
    EXPECT_EQ(openArchiveReader(junk.data(), 10, 7, ""), nullptr);
    EXPECT_EQ(unzipLastResult, zipBadArgument);
}

TEST(ZipReader, BytesInFrontAndLongComments) {
    std::vector<uint8_t> data = archive_test::textBytes(3000);
    std::vector<uint8_t> archive = writeArchive({{u"a.txt", data}, {u"b.txt", {9, 9}}});
    // The end record is followed by a comment of up to 65,535 bytes, the most its 16-bit length
    // can state, so the reader has to look that far back from the end. Bytes in front shift the
    // positions without changing the offsets stored in the archive.
    for (size_t comment : {size_t(0), size_t(2000), size_t(65535)}) {
        for (size_t prefix : {size_t(0), size_t(1000)}) {
            std::vector<uint8_t> bytes(prefix, 'p');
            bytes.insert(bytes.end(), archive.begin(), archive.end());
            // The comment length is the last two bytes of the 22-byte end record. It is patched
            // while that record is still at the very end, before the comment is appended.
            putU16(bytes.data() + bytes.size() - 2, uint16_t(comment));
            // The comment cycles through the letters c to i and the prefix is all p, so neither
            // can contain the capital P that starts a ZIP signature.
            for (size_t i = 0; i < comment; i++) bytes.push_back(uint8_t('c' + i % 7));
            ZipResult why;
            ZipDirectory* dir = openDirectory(openByteSource(bytes.data(), uint32_t(bytes.size()), 3, &why));
            ASSERT_NE(dir, nullptr) << comment << " " << prefix;
            // The stored offsets still count from the archive's own first byte. The reader has to
            // notice that the directory lies later than they say and keep the difference, here 0
            // or 1,000.
            EXPECT_EQ(dir->bytesBefore, prefix);
            EXPECT_EQ(dir->entryCount, 2u);
            // The 0 is a success code and not a position, since b.txt is the second entry.
            EXPECT_EQ(findDirectoryEntry(dir, "b.txt", 1), 0);
            closeDirectory(dir);
            ZipHandle* h = open(bytes);
            ASSERT_NE(h, nullptr);
            std::vector<uint8_t> out(data.size());
            // Reading the data shows that the shift is also applied to the local header's offset,
            // not just to the directory.
            EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size())), zipOk);
            EXPECT_EQ(out, data);
            closeArchiveReader(h);
        }
    }
}

TEST(ZipReader, BrokenEndRecordsAndWrappingOffsets) {
    std::vector<uint8_t> good = writeArchive({{u"a", {1, 2, 3}}});
    // The archive has no comment, so the end record is its last 22 bytes. Within it the disk
    // numbers are at 4 and 6, the two entry counts at 8 and 10, the directory's size at 12 and its
    // offset at 16.
    const size_t end = good.size() - 22;
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
        int bytes;
    } cases[] = {
        {"entries here differ from entries in all", end + 8, 2, 2},
        {"disk number", end + 4, 1, 2},
        {"directory disk", end + 6, 1, 2},
        {"directory past the end record", end + 12, 1000, 4},
        // offset + size wraps in 32 bits to a value below the end record's position.
        {"offset wraps", end + 16, 0xFFFFFFF0u, 4},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        // The field's width matters: a 32-bit write into a 16-bit field would damage its neighbour
        // too, and the case would no longer test one thing.
        if (c.bytes == 2) putU16(bytes.data() + c.offset, uint16_t(c.value));
        else putU32(bytes.data() + c.offset, c.value);
        // The wrapping case needs a size as well. 0xFFFFFFF0 + 0x30 is 0x100000020, which 32-bit
        // arithmetic cuts to 0x20, a position well before the end record. The sum has to be
        // compared without that loss.
        if (std::string(c.what) == "offset wraps") putU32(bytes.data() + end + 12, 0x30);
        ZipResult why;
        int error = 0;
        // The directory layer reports zipBadArchive through its error argument, while the open on
        // a handle turns the same refusal into zipFileError.
        EXPECT_EQ(openDirectory(openByteSource(bytes.data(), uint32_t(bytes.size()), 3, &why), &error), nullptr)
            << c.what;
        EXPECT_EQ(error, zipBadArchive) << c.what;
        EXPECT_EQ(open(bytes), nullptr) << c.what;
        EXPECT_EQ(unzipLastResult, zipFileError);
    }
    // A local header offset that wraps past the block finds nothing there.
    std::vector<uint8_t> bytes = good;
    // The end record's field at 16 gives the directory's offset, and 42 bytes into the central
    // record is the offset of the local header. The value is one below the range's last, as all
    // ones would refer to a Zip64 field.
    putU32(bytes.data() + getU32(bytes.data() + end + 16) + 42, 0xFFFFFFFEu);
    ZipHandle* h = open(bytes);
    // The directory itself is intact, so the archive opens. The bad offset shows up when the entry
    // is described or read, each with its own code.
    ASSERT_NE(h, nullptr);
    ZipEntryInfo info;
    EXPECT_EQ(findArchiveEntry(h, u"a", false, nullptr, &info), zipLocalHeaderMismatch);
    uint8_t out[3];
    EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out, 3), zipDataError);
    closeArchiveReader(h);
}

TEST(ZipReader, LocalHeaderChecks) {
    std::vector<uint8_t> data = {'a', 'b', 'c', 'd'};
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"local method differs", [](std::vector<uint8_t>& b) { putU16(b.data() + 8, 8); }},
        {"unknown method in both", [](std::vector<uint8_t>& b) {
             // The method is changed in the local header and in the central record alike, so that
             // the two agree and the unknown method itself is what gets refused. In the central
             // record it is at offset 10; the directory's offset is read from six bytes before the
             // archive's end.
             putU16(b.data() + 8, 12);
             putU16(b.data() + getU32(b.data() + b.size() - 6) + 10, 12);
         }},
        {"local size differs", [](std::vector<uint8_t>& b) { putU32(b.data() + 22, 5); }},
        {"local name length differs", [](std::vector<uint8_t>& b) { putU16(b.data() + 26, 2); }},
        // Same length, other bytes: the last one, the first one, by case only.
        {"local name differs at its end", [](std::vector<uint8_t>& b) { b[30 + 2] = 'x'; }},
        {"local name differs at its start", [](std::vector<uint8_t>& b) { b[30] = 'z'; }},
        {"local name differs in case", [](std::vector<uint8_t>& b) { b[30 + 1] = 'B'; }},
        {"local signature", [](std::vector<uint8_t>& b) { b[0] = 'Q'; }},
    };
    for (const auto& c : cases) {
        // The one local header starts at byte 0, so the offsets in the cases are plain header
        // offsets: method at 8, uncompressed size at 22, name length at 26, and the name from 30.
        std::vector<uint8_t> bytes = storedArchive("abc", data);
        c.damage(bytes);
        ZipDirectory* dir = openDirectory(openByteSource(bytes.data(), uint32_t(bytes.size()), 3, nullptr));
        ASSERT_NE(dir, nullptr) << c.what;
        // Opening the directory doesn't compare it with the local headers; that happens when an
        // entry is begun. One disagreement has three codes: zipBadArchive here,
        // zipLocalHeaderMismatch from a find with a description, and zipDataError from extraction.
        EXPECT_EQ(beginEntryRead(dir, nullptr), zipBadArchive) << c.what;
        closeDirectory(dir);
        ZipHandle* h = open(bytes);
        ZipEntryInfo info;
        EXPECT_EQ(findArchiveEntry(h, u"abc", false, nullptr, &info), zipLocalHeaderMismatch) << c.what;
        uint8_t out[4];
        EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out, 4), zipDataError) << c.what;
        closeArchiveReader(h);
    }
}

TEST(ZipReader, DamagedDataIsReportedNotDelivered) {
    std::vector<uint8_t> script = archive_test::inputScript(4, true);
    std::vector<uint8_t> good = gameArchive(script);
    std::vector<uint8_t> out(script.size());
    // A CRC that doesn't match the data: its own code, and -105 from the lower layer.
    {
        std::vector<uint8_t> bytes = good;
        // Steps back over the end record and the one central record of 46 + 3 + 9 bytes.
        const size_t central = bytes.size() - 22 - 58;
        // The CRC is at offset 14 locally and 16 centrally. Both copies get the same flip, because
        // if they differed the headers would be refused before the data was read.
        putU32(bytes.data() + 14, getU32(bytes.data() + 14) ^ 1);
        putU32(bytes.data() + central + 16, getU32(bytes.data() + central + 16) ^ 1);
        ZipHandle* h = open(bytes);
        EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size())), zipCrcError);
        closeArchiveReader(h);
        ZipDirectory* dir = openDirectory(openByteSource(bytes.data(), uint32_t(bytes.size()), 3, nullptr));
        ASSERT_EQ(beginEntryRead(dir, nullptr), 0);
        bool ended = false;
        // The lower layer hands out the data and reports its end before the CRC is judged. The
        // mismatch comes from endEntryRead, so a caller must not accept the bytes until that call
        // has succeeded.
        EXPECT_EQ(readEntryData(dir, out.data(), uint32_t(out.size()), &ended), int32_t(script.size()));
        EXPECT_TRUE(ended);
        EXPECT_EQ(endEntryRead(dir), zipCrcMismatch);
        closeDirectory(dir);
    }
    // Broken Deflate data.
    {
        std::vector<uint8_t> bytes = good;
        // The data starts at byte 50, so this alters the 11th to 30th bytes of the Deflate stream.
        for (size_t i = 60; i < 80; i++) bytes[i] ^= 0x5A;
        ZipHandle* h = open(bytes);
        ZipResult r = extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size()));
        // Altered Deflate data may be invalid, or may still inflate to other bytes, which the CRC
        // then catches. Both results are accepted, as the test is about refusal and not about
        // which check comes first.
        EXPECT_TRUE(r == zipDataError || r == zipCrcError) << r;
        closeArchiveReader(h);
    }
    // Sizes that claim more than the memory block holds: the short read is an error.
    {
        std::vector<uint8_t> data = archive_test::randomBytes(40000, 3);
        std::vector<uint8_t> bytes = storedArchive("big", data, [](ZipEntryRecord& r) {
            r.compressedSize = r.uncompressedSize = 0x7FFFFFF0u;
        });
        ZipHandle* h = open(bytes);
        ASSERT_NE(h, nullptr);
        // The buffer is larger than the 40,000 bytes of data and the headers after them, so the
        // read runs into the end of the memory block before the buffer is full.
        std::vector<uint8_t> target(100000);
        EXPECT_EQ(extractArchiveEntryToMemory(h, 0, target.data(), uint32_t(target.size())), zipDataError);
        closeArchiveReader(h);
    }
    // Deflate data that ends before the size the headers give.
    {
        std::vector<uint8_t> bytes = good;
        const size_t central = bytes.size() - 22 - 58;
        // The uncompressed size is at offset 22 locally and 24 centrally. Both are set to the same
        // value so that the headers pass their comparison and the fault appears while inflating.
        putU32(bytes.data() + 22, 400000);
        putU32(bytes.data() + central + 24, 400000);
        ZipHandle* h = open(bytes);
        std::vector<uint8_t> target(400000);
        EXPECT_EQ(extractArchiveEntryToMemory(h, 0, target.data(), uint32_t(target.size())), zipDataError);
        closeArchiveReader(h);
    }
}

TEST(ZipReader, StoredEntriesStopAtTheirData) {
    std::vector<uint8_t> data = archive_test::textBytes(50000);
    std::vector<uint8_t> bytes = storedArchive("s", data);
    ZipHandle* h = open(bytes);
    std::vector<uint8_t> out(data.size());
    EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size())), zipOk);
    EXPECT_EQ(out, data);
    closeArchiveReader(h);
    // Fewer compressed bytes than uncompressed: the read stops after what exists.
    std::vector<uint8_t> shortData(data.begin(), data.begin() + 1000);
    // Only the uncompressed size is raised. The compressed size stays at 1,000, which is where the
    // data stops and the central record begins.
    bytes = storedArchive("s", shortData, [](ZipEntryRecord& r) { r.uncompressedSize = 5000; });
    ZipDirectory* dir = openDirectory(openByteSource(bytes.data(), uint32_t(bytes.size()), 3, nullptr));
    ASSERT_EQ(beginEntryRead(dir, nullptr), 0);
    // Starting at true shows that the call clears the flag.
    bool ended = true;
    // The 1,000 bytes that exist are delivered, but 4,000 of the claimed 5,000 are outstanding, so
    // the entry doesn't count as ended. The handle layer below treats the same short read as
    // zipDataError.
    EXPECT_EQ(readEntryData(dir, out.data(), 5000, &ended), 1000);
    EXPECT_FALSE(ended);
    closeDirectory(dir);
    h = open(bytes);
    EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out.data(), 5000), zipDataError);
    closeArchiveReader(h);
}

TEST(ZipReader, TimeStampFieldIsReadOnlyInsideItsBlock) {
    std::vector<uint8_t> data = {1};
    // A full "UT" block: modification, access and creation times.
    std::vector<uint8_t> bytes = storedArchive("t", data);
    ZipHandle* h = open(bytes);
    ZipEntryInfo info;
    ASSERT_EQ(findArchiveEntry(h, u"t", false, nullptr, &info), zipOk);
    EXPECT_EQ(info.modificationTime, unixToFileTime(1000));
    EXPECT_EQ(info.accessTime, unixToFileTime(2000));
    EXPECT_EQ(info.creationTime, unixToFileTime(3000));
    closeArchiveReader(h);
    // The fallback when the local extra field yields no time stamp: the header's DOS stamp, used
    // for modification and access time.
    const uint64_t dosTime = dosStampToFileTime((13981u << 16) | 28082u);
    const struct {
        const char* what;
        // Exactly as long as the field storedArchive overwrites. A full "UT" block fills it: 4
        // bytes of id and length, 1 of flags and three 4-byte times. Flag bits 1, 2 and 4 announce
        // modification, access and creation time; 0xE8, 3 is 1,000 in little-endian order and
        // 0xD0, 7 is 2,000.
        uint8_t extra[17];
        uint64_t modified, accessed;
    } cases[] = {
        // The block says 1 byte: only its flags lie inside it.
        {"short block", {'U', 'T', 1, 0, 7, 0xE8, 3, 0, 0, 0xD0, 7, 0, 0, 0xB8, 0xB, 0, 0}, dosTime, dosTime},
        // The block ends with the field, right after its flags.
        {"cut by the field", {'X', 'X', 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 'U', 'T', 13, 0, 7}, dosTime, dosTime},
        // Another block first, then a "UT" block of modification and access times.
        {"after another block", {'u', 'x', 0, 0, 'U', 'T', 9, 0, 3, 0xE8, 3, 0, 0, 0xD0, 7, 0, 0},
         unixToFileTime(1000), unixToFileTime(2000)},
        {"no time stamp", {'X', 'Y', 13, 0, 7, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}, dosTime, dosTime},
    };
    for (const auto& c : cases) {
        // In the first two cases the flags are inside the block but the times they announce
        // aren't. The reader must go by the block's stated length and by the end of the field, or
        // it would take neighbouring bytes for times.
        bytes = storedArchive("t", data, nullptr, c.extra);
        h = open(bytes);
        ASSERT_EQ(findArchiveEntry(h, u"t", false, nullptr, &info), zipOk) << c.what;
        EXPECT_EQ(info.modificationTime, c.modified) << c.what;
        EXPECT_EQ(info.accessTime, c.accessed) << c.what;
        closeArchiveReader(h);
    }
}

TEST(ZipReader, NamesAreCleaned) {
    const struct {
        const char16_t* stored;
        const char16_t* described;  // null: refused
    } cases[] = {
        {u"../../x/y", u"x/y"},        {u"/x/y", u"x/y"},     {u"C:\\x\\y", u"x\\y"},
        {u"a/../b/../c", u"c"},        {u"..\\..\\x", u"x"},  {u"//\\a", u"a"},
        {u"x/..", nullptr},            {u"..", nullptr},      {u"a/./b", nullptr},
        {u".", nullptr},               {u"fsm", u"fsm"},      {u"a..b/c..", u"a..b/c.."},
    };
    // The expected names show the rules: everything up to the last ".." step is dropped, as are a
    // drive letter and leading separators, while the remaining separators keep their form. Nothing
    // left, or a "." step, means refusal. Dots inside a longer component, as in "a..b", are
    // ordinary characters.
    for (const auto& c : cases) {
        std::u16string name = c.stored;
        // The name is rewritten in place and the return value says whether it can be used, so the
        // result is compared just for accepted names.
        bool ok = cleanEntryName(name);
        EXPECT_EQ(ok, c.described != nullptr) << std::string(name.begin(), name.end());
        if (ok && c.described) {
            EXPECT_EQ(name, c.described);
        }
    }
    std::vector<uint8_t> bytes = storedArchive("../../x/y", {1});
    ZipHandle* h = open(bytes);
    ZipEntryInfo info;
    // The search uses the name as stored in the archive, while the description carries the cleaned
    // one. A caller that builds a path from the entry should take it from the description.
    ASSERT_EQ(findArchiveEntry(h, u"../../x/y", false, nullptr, &info), zipOk);
    EXPECT_EQ(std::u16string(info.name), u"x/y");
    closeArchiveReader(h);
    bytes = storedArchive("x/..", {1});
    h = open(bytes);
    // The entry exists, so this isn't zipNotFound; its name can't be cleaned, and the find fails
    // because it was asked for a description.
    EXPECT_EQ(findArchiveEntry(h, u"x/..", false, nullptr, &info), zipFileError);
    closeArchiveReader(h);
}

TEST(ZipReader, AttributesByHost) {
    const struct {
        uint16_t madeBy;
        uint32_t external;
        uint32_t attributes;
    } cases[] = {
        {0x0B17, 0x80000000u, 0},
        {0x0014, 0x00000021u, 0x21},
        {0x0314, 0x41ED0010u, 0x30},  // unix folder, rwx: folder + archive
        {0x0314, 0x81240000u, 0x21},  // unix r--r--r--: read-only + archive
        {0x0314, 0x81A40000u, 0x20},
    };
    // The high byte of madeBy selects the rule. For host 0 the low byte of the external attributes
    // is taken over: 0x21 stays 0x21. For host 3 the Unix mode in the upper half counts: 0x81A4
    // has the owner's write bit and gives 0x20, while 0x8124 lacks it and gives 0x20 + 1.
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = storedArchive("f", {1}, [&](ZipEntryRecord& r) {
            r.versionMadeBy = c.madeBy;
            r.externalAttributes = c.external;
        });
        ZipHandle* h = open(bytes);
        ZipEntryInfo info;
        ASSERT_EQ(findArchiveEntry(h, u"f", false, nullptr, &info), zipOk);
        EXPECT_EQ(info.attributes, c.attributes) << std::hex << c.madeBy << " " << c.external;
        closeArchiveReader(h);
    }
}

TEST(ZipReader, EncryptedEntries) {
    std::vector<uint8_t> data = archive_test::textBytes(20000);
    std::vector<uint8_t> bytes = writeArchive({{u"secret", data}}, "right");
    std::vector<uint8_t> out(data.size());
    ZipHandle* h = open(bytes, "right");
    EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size())), zipOk);
    EXPECT_EQ(out, data);
    closeArchiveReader(h);
    // A wrong password fails the check byte nearly always, and never delivers the data as good.
    int refused = 0;
    for (int i = 0; i < 32; i++) {
        // Each round uses a different password, so the count below doesn't hang on one lucky
        // value.
        std::string pw = "wrong" + std::to_string(i);
        h = open(bytes, pw.c_str());
        ZipResult r = extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size()));
        EXPECT_NE(r, zipOk);
        // The comparison adds 1 for a password refused up front. The others got past that check
        // and failed later, in the data.
        refused += r == zipBadPassword;
        closeArchiveReader(h);
    }
    // One check byte lets a wrong password through about once in 256 tries, or about 0.1 times in
    // 32. Allowing four leaves ample room for chance.
    EXPECT_GE(refused, 28);
    // With no password the entry must not extract either; which error it gives is left open.
    h = open(bytes, nullptr);
    EXPECT_NE(extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size())), zipOk);
    closeArchiveReader(h);
}

TEST(ZipReader, ExtractsToFilesAndDescriptors) {
    archive_test::TempDir dir;
    std::vector<uint8_t> data = archive_test::textBytes(40000);
    ZipHandle* w = createMemoryArchive(nullptr, 100000, nullptr);
    // The folder is added first, so it has index 0 and the file index 1 in the calls below.
    addArchiveEntry(w, u"folder", nullptr, 0, zipSourceFolder);
    addArchiveEntryFromMemory(w, u"folder/file.txt", data.data(), uint32_t(data.size()));
    const uint8_t* start;
    uint32_t length;
    getArchiveBytes(w, &start, &length);
    std::vector<uint8_t> bytes(start, start + length);
    closeArchiveWriter(w);
    archive_test::writeFile(dir.file("a.zip"), bytes);

    std::string zipPath = dir.file("a.zip");
    // The handle functions take paths as UTF-16 strings, so the UTF-8 paths of the temporary
    // folder are converted first.
    std::u16string wideZip = utf8ToWide(zipPath.data(), zipPath.size());
    ZipHandle* h = openArchiveReader(wideZip.c_str(), 0, zipSourceKindFile, nullptr);
    ASSERT_NE(h, nullptr);
    // Neither "out" nor "deeper" exists yet, so the extraction has to create the parent folders on
    // the way.
    std::string target = dir.file("out/deeper/file.txt");
    std::u16string wideTarget = utf8ToWide(target.data(), target.size());
    // The one target argument serves several kinds: a wide path for zipSourceKindFile, a pointer
    // to a descriptor for zipSourceKindHandle. It isn't const, hence the cast.
    EXPECT_EQ(extractArchiveEntry(h, 1, const_cast<char16_t*>(wideTarget.c_str()), 0, zipSourceKindFile), zipOk);
    EXPECT_EQ(archive_test::readFile(target), data);
    std::string folder = dir.file("made/folder");
    std::u16string wideFolder = utf8ToWide(folder.data(), folder.size());
    EXPECT_EQ(extractArchiveEntry(h, 0, const_cast<char16_t*>(wideFolder.c_str()), 0, zipSourceKindFile), zipOk);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The descriptor belongs to f, and fclose closes it once the data is written. The file is read
    // back after that.
    FILE* f = std::fopen(dir.file("by-fd.txt").c_str(), "wb");
    int fd = fileno(f);
    EXPECT_EQ(extractArchiveEntry(h, 1, &fd, 0, zipSourceKindHandle), zipOk);
    std::fclose(f);
    EXPECT_EQ(archive_test::readFile(dir.file("by-fd.txt")), data);
    closeArchiveReader(h);
}

// An end record cut anywhere short of its 22 bytes is no archive, never an empty one.
TEST(ZipReader, CutEndRecordsAreRefused) {
    const std::vector<uint8_t> good = writeArchive({{u"a", {1, 2, 3}}, {u"b", {4}}});
    const size_t end = good.size() - 22;
    // The signature takes four bytes, so from 4 to 21 kept bytes the record can be recognised but
    // is incomplete. Each of these lengths must be refused.
    for (size_t kept = 4; kept < 22; kept++) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(end + kept));
        int error = 0;
        EXPECT_EQ(openDirectory(openByteSource(bytes.data(), uint32_t(bytes.size()), 3, nullptr), &error), nullptr)
            << kept;
        EXPECT_EQ(error, zipBadArchive) << kept;
        EXPECT_EQ(open(bytes), nullptr) << kept;
        EXPECT_EQ(unzipLastResult, zipFileError) << kept;
    }
    // A whole end record of no entries is an empty archive.
    const std::vector<uint8_t> empty(good.begin() + long(end), good.end());
    // The record was cut from an archive of two entries. Its counts at 8 and 10, its size at 12
    // and its offset at 16 are cleared, so that it describes an empty directory at position 0.
    std::vector<uint8_t> bytes = empty;
    putU16(bytes.data() + 8, 0);
    putU16(bytes.data() + 10, 0);
    putU32(bytes.data() + 12, 0);
    putU32(bytes.data() + 16, 0);
    ZipHandle* h = open(bytes);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(static_cast<ZipReader*>(h->object)->entryCount(), 0);
    closeArchiveReader(h);
}

namespace {

// The Zip64 end record and its locator, put in front of an archive's end record.
struct Zip64End {
    // The count, size and offset that the Zip64 record states. Tests may set them to values that
    // disagree with the archive, to see which source the reader uses.
    uint64_t entries;
    uint64_t size;
    uint64_t offset;
    uint32_t extensible = 0;  // bytes of extensible data in the record
    // Makes the locator point five bytes past the record's start.
    bool locatorOffsetWrong = false;
    // All ones in these three fields mean that the value is to be looked up in the Zip64 record.
    // Any other value is meant to hold by itself.
    uint16_t plainEntries = 0xFFFF;  // what the end record itself says
    uint32_t plainSize = 0xFFFFFFFF;
    uint32_t plainOffset = 0xFFFFFFFF;
};

// Expects an archive whose end record has no comment, so that it is the last 22 bytes. These are
// taken off, the Zip64 record and its 20-byte locator are appended, and the end record goes back
// behind them with its fields replaced.
std::vector<uint8_t> withZip64End(const std::vector<uint8_t>& archive, const Zip64End& z) {
    std::vector<uint8_t> out(archive.begin(), archive.end() - 22);
    std::vector<uint8_t> end(archive.end() - 22, archive.end());
    // Counted from the archive's own start. Bytes a test later puts in front aren't included, so
    // in that case the locator's offset is too low by their number.
    const uint64_t at = out.size();
    auto u16 = [&](uint16_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); };
    auto u64 = [&](uint64_t v) { u32(uint32_t(v)), u32(uint32_t(v >> 32)); };
    u32(0x06064B50);
    // The stated size leaves out the signature and the size field itself, 12 bytes: the fixed part
    // of 56 bytes counts as 44, plus the extensible data.
    u64(44 + z.extensible);
    u16(0x031E);
    u16(45);
    u32(0);
    u32(0);
    // Written twice, once for the entries on this disk and once for the total; in an archive of
    // one disk they are equal.
    u64(z.entries);
    u64(z.entries);
    u64(z.size);
    u64(z.offset);
    out.insert(out.end(), z.extensible, 'x');
    // The locator: signature, the disk that holds the record, the record's offset, and the number
    // of disks.
    u32(0x07064B50);
    u32(0);
    u64(z.locatorOffsetWrong ? at + 5 : at);
    u32(1);
    putU16(end.data() + 8, z.plainEntries);
    putU16(end.data() + 10, z.plainEntries);
    putU32(end.data() + 12, z.plainSize);
    putU32(end.data() + 16, z.plainOffset);
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

}  // namespace

// Counts, sizes and offsets that the end record has no room for come from the Zip64 end
// record; one that holds values beyond this reader's 32-bit positions is refused.
TEST(ZipReader, Zip64EndRecords) {
    const std::vector<uint8_t> a = archive_test::textBytes(2000), b = {7, 8, 9};
    const std::vector<uint8_t> good = writeArchive({{u"a", a}, {u"b", b}});
    // The true size and offset of the directory, read from the end record before it is replaced.
    // The cases use them as the correct values or vary them by a little.
    const uint32_t size = getU32(good.data() + good.size() - 22 + 12);
    const uint32_t offset = getU32(good.data() + good.size() - 22 + 16);
    const struct {
        const char* what;
        Zip64End z;
        size_t prefix;
        bool opens;
    } cases[] = {
        {"all saturated", {2, size, offset}, 0, true},
        {"only the count saturated", {2, 0, 0, 0, false, 0xFFFF, size, offset}, 0, true},
        {"nothing saturated: the end record holds", {5, 1, 1, 0, false, 2, size, offset}, 0, true},
        {"bytes in front", {2, size, offset}, 1000, true},
        {"extensible data, found through the locator", {2, size, offset, 30}, 0, true},
        {"extensible data, locator pointing elsewhere", {2, size, offset, 30, true}, 0, false},
        {"more entries than the reader can number", {uint64_t(1) << 31, size, offset}, 0, false},
        {"directory beyond 4 GiB", {2, size, uint64_t(1) << 32}, 0, false},
        {"directory larger than 4 GiB", {2, uint64_t(1) << 32, offset}, 0, false},
        {"directory past the Zip64 record", {2, size + 1, offset}, 0, false},
    };
    // Each field is decided separately. In the second case just the count is looked up, so the
    // zeros beside it are ignored; in the third nothing is, and the wrong 5, 1, 1 have no effect.
    // Extensible data moves the record's start away from 56 bytes before the locator, so there a
    // wrong locator leaves no way to find it. A count of 2^31 doesn't fit a signed 32-bit index.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(c.prefix, 'p');
        const std::vector<uint8_t> zip64 = withZip64End(good, c.z);
        bytes.insert(bytes.end(), zip64.begin(), zip64.end());
        ZipHandle* h = open(bytes);
        ASSERT_EQ(h != nullptr, c.opens);
        if (!h) {
            EXPECT_EQ(unzipLastResult, zipFileError);
            continue;
        }
        const ZipDirectory* dir = static_cast<ZipReader*>(h->object)->directory();
        EXPECT_EQ(dir->entryCount, 2u);
        EXPECT_EQ(dir->bytesBefore, c.prefix);
        std::vector<uint8_t> out(a.size());
        int32_t index = -1;
        // Finding and reading both entries proves that size, offset and prefix were combined
        // correctly, which the count alone wouldn't show.
        ASSERT_EQ(findArchiveEntry(h, u"b", false, &index, nullptr), zipOk);
        EXPECT_EQ(extractArchiveEntryToMemory(h, index, out.data(), 3), zipOk);
        EXPECT_TRUE(std::equal(b.begin(), b.end(), out.begin()));
        EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size())), zipOk);
        EXPECT_EQ(out, a);
        closeArchiveReader(h);
    }
}

namespace {

// A stored entry laid out by hand, with any extra fields and any value in its size and offset
// fields; what isn't set is what the entry's data gives. flags go to both headers; descriptor
// follows the data as it stands.
struct RawEntry {
    // The tests fill this struct with designated initialisers, which must follow the order of
    // declaration. Moving a field breaks them.
    std::string name = {};
    std::vector<uint8_t> data = {};
    std::vector<uint8_t> localExtra = {}, centralExtra = {};
    // An unset value becomes the length of data, so a test names just the fields it wants to be
    // different, a 0 included.
    std::optional<uint32_t> localCompressed = {}, localUncompressed = {};
    std::optional<uint32_t> centralCompressed = {}, centralUncompressed = {}, centralOffset = {};
    // Bit 3, value 8, announces that a data descriptor follows the data. The flag and the
    // descriptor bytes are set separately.
    uint16_t flags = 0;
    std::vector<uint8_t> descriptor = {};
};

// Builds a Zip64 extra block: id 1, the length of the values, then each as 8 little-endian bytes.
// The order is uncompressed size, compressed size, header offset, and the values have no labels,
// so the reader must know from the placeholders which are present. Two values give a length of 16
// and 20 bytes altogether.
std::vector<uint8_t> zip64Block(std::initializer_list<uint64_t> values) {
    std::vector<uint8_t> b = {1, 0, uint8_t(values.size() * 8), 0};
    for (uint64_t v : values)
        for (int i = 0; i < 8; i++) b.push_back(uint8_t(v >> (8 * i)));
    return b;
}

// Joins two extra blocks into one field. The first argument is a copy, so the caller's vector
// stays as it is.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the fields one by one without the library's header functions, so that contradictory
// headers can be produced. Local headers with data go to out and central records to central, which
// is appended at the end, when the directory's offset is known.
std::vector<uint8_t> rawArchive(const std::vector<RawEntry>& entries) {
    std::vector<uint8_t> out, central;
    auto u16 = [](std::vector<uint8_t>& v, uint32_t x) { v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8)); };
    auto u32 = [&](std::vector<uint8_t>& v, uint32_t x) { u16(v, x & 0xFFFF), u16(v, x >> 16); };
    auto bytes = [](std::vector<uint8_t>& v, const auto& b) { v.insert(v.end(), b.begin(), b.end()); };
    for (const RawEntry& e : entries) {
        // The offset is taken before the local header is appended, so it marks that header's first
        // byte.
        const uint32_t offset = uint32_t(out.size()), size = uint32_t(e.data.size());
        // The CRC is that of the real data in both headers. A case that fails therefore fails
        // because of its sizes, offsets or extra fields.
        const uint32_t crc = uint32_t(crc32(0, e.data.data(), uInt(e.data.size())));
        u32(out, zipLocalSignature), u16(out, 45), u16(out, e.flags), u16(out, 0), u32(out, (13981u << 16) | 28082u);
        u32(out, crc), u32(out, e.localCompressed.value_or(size)), u32(out, e.localUncompressed.value_or(size));
        u16(out, uint32_t(e.name.size())), u16(out, uint32_t(e.localExtra.size()));
        bytes(out, e.name), bytes(out, e.localExtra), bytes(out, e.data), bytes(out, e.descriptor);
        u32(central, zipCentralSignature), u16(central, 0x031E), u16(central, 45), u16(central, e.flags), u16(central, 0);
        u32(central, (13981u << 16) | 28082u), u32(central, crc);
        u32(central, e.centralCompressed.value_or(size)), u32(central, e.centralUncompressed.value_or(size));
        u16(central, uint32_t(e.name.size())), u16(central, uint32_t(e.centralExtra.size())), u16(central, 0);
        u16(central, 0), u16(central, 0), u32(central, 0x81A40000u), u32(central, e.centralOffset.value_or(offset));
        bytes(central, e.name), bytes(central, e.centralExtra);
    }
    const uint32_t directory = uint32_t(out.size());
    bytes(out, central);
    // The count is cut to 16 bits here: 70,000 entries would be written as 4,464. An archive that
    // large needs withZip64End afterwards, which replaces the count with all ones and carries the
    // full number.
    u32(out, zipEndSignature), u16(out, 0), u16(out, 0), u16(out, uint32_t(entries.size()));
    u16(out, uint32_t(entries.size())), u32(out, uint32_t(central.size())), u32(out, directory), u16(out, 0);
    return out;
}

}  // namespace

// Sizes and offsets that hold all ones come from the Zip64 extra field of the central and the
// local header; an entry whose size no field gives, or that the 32-bit description can't
// hold, is refused and never described with the placeholder. Local headers are laid out as
// the writers met in the wild lay them out, whichever of them made the archive: placeholders
// or real sizes beside a Zip64 field, and, for a stream, zeros or placeholders followed by a
// data descriptor of 32- or 64-bit sizes, with or without its signature.
TEST(ZipReader, Zip64ExtraFields) {
    const std::vector<uint8_t> data = archive_test::textBytes(3000);
    const uint64_t n = data.size();
    const uint32_t all = 0xFFFFFFFFu;
    // A valid block of another kind, 9 bytes long. In front of a Zip64 block it makes the reader
    // step over it, and alone it makes a field without Zip64 values.
    const std::vector<uint8_t> timeStamp = {'U', 'T', 5, 0, 1, 0xE8, 3, 0, 0};
    const uint32_t crc = uint32_t(crc32(0, data.data(), uInt(data.size())));
    // Lays out CRC, compressed size and uncompressed size, with the signature if asked for. That
    // gives 12 bytes in the shortest form and 24 in the longest, and the reader has to cope
    // without being told which one it has.
    auto descriptor = [&](bool signature, int sizeBytes) {
        std::vector<uint8_t> d;
        auto put = [&](uint64_t v, int bytes) {
            for (int i = 0; i < bytes; i++) d.push_back(uint8_t(v >> (8 * i)));
        };
        if (signature) put(0x08074B50, 4);
        put(crc, 4), put(n, sizeBytes), put(n, sizeBytes);
        return d;
    };
    const struct {
        const char* what;
        RawEntry entry;
        // A description depends on the headers and can tell the causes apart: zipFileError,
        // zipTooLarge or zipLocalHeaderMismatch. Extraction reports zipDataError for all three.
        ZipResult described, extracted;
    } cases[] = {
        {"central uncompressed size (zip -fz)",
         {.centralExtra = zip64Block({n}), .centralUncompressed = all}, zipOk, zipOk},
        {"both central sizes and the offset, after another block",
         {.centralExtra = timeStamp + zip64Block({n, n, 0}), .centralCompressed = all, .centralUncompressed = all,
          .centralOffset = all},
         zipOk, zipOk},
        {"local sizes (force_zip64), the central ones plain",
         {.localExtra = zip64Block({n, n}), .localCompressed = all, .localUncompressed = all}, zipOk, zipOk},
        {"local sizes beside a Zip64 field that repeats them",
         {.localExtra = zip64Block({n, n})}, zipOk, zipOk},
        {"streamed: zero local sizes and Zip64 field, a 64-bit descriptor",
         {.localExtra = zip64Block({0, 0}), .localCompressed = 0, .localUncompressed = 0, .flags = 8,
          .descriptor = descriptor(true, 8)},
         zipOk, zipOk},
        {"streamed: local placeholders, a zero Zip64 field, a 64-bit descriptor",
         {.localExtra = zip64Block({0, 0}), .localCompressed = all, .localUncompressed = all, .flags = 8,
          .descriptor = descriptor(true, 8)},
         zipOk, zipOk},
        {"streamed: zero local sizes, a 32-bit descriptor",
         {.localCompressed = 0, .localUncompressed = 0, .flags = 8, .descriptor = descriptor(true, 4)}, zipOk,
         zipOk},
        {"streamed: a descriptor without its signature",
         {.localCompressed = 0, .localUncompressed = 0, .flags = 8, .descriptor = descriptor(false, 4)}, zipOk,
         zipOk},
        {"zero local sizes without a descriptor", {.localCompressed = 0, .localUncompressed = 0},
         zipLocalHeaderMismatch, zipDataError},
        {"local and central alike",
         {.localExtra = zip64Block({n, n}), .centralExtra = zip64Block({n, n}), .localCompressed = all,
          .localUncompressed = all, .centralCompressed = all, .centralUncompressed = all},
         zipOk, zipOk},
        {"a central placeholder without its field", {.centralExtra = timeStamp, .centralUncompressed = all},
         zipFileError, zipDataError},
        {"a central field one value short",
         {.centralExtra = zip64Block({n}), .centralCompressed = all, .centralUncompressed = all}, zipFileError,
         zipDataError},
        {"a central field cut by the end of the extra field",
         {.centralExtra = {1, 0, 16, 0, 1, 2, 3, 4}, .centralUncompressed = all}, zipFileError, zipDataError},
        {"a size of 4 GiB", {.centralExtra = zip64Block({uint64_t(1) << 32}), .centralUncompressed = all},
         zipTooLarge, zipDataError},
        {"a local placeholder without its field", {.localExtra = timeStamp, .localUncompressed = all},
         zipLocalHeaderMismatch, zipDataError},
        {"a local field that differs from the central sizes",
         {.localExtra = zip64Block({n, n + 1}), .localCompressed = all, .localUncompressed = all},
         zipLocalHeaderMismatch, zipDataError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawEntry entry = c.entry;
        entry.name = "e";
        entry.data = data;
        // The second entry starts after the first one's data and descriptor. It checks that a
        // refused or oddly laid out entry doesn't keep its neighbour from being read.
        const std::vector<uint8_t> bytes = rawArchive({entry, {.name = "next", .data = {5, 6, 7}}});
        ZipHandle* h = open(bytes);
        ASSERT_NE(h, nullptr);
        int32_t index = -1;
        ZipEntryInfo info;
        // Without a description the find just matches the name, so it succeeds even for entries
        // that can't be described. The sizes are judged by getEntry below.
        ASSERT_EQ(findArchiveEntry(h, u"e", false, &index, nullptr), zipOk);
        EXPECT_EQ(static_cast<ZipReader*>(h->object)->getEntry(index, &info), c.described);
        if (c.described == zipOk) {
            EXPECT_EQ(info.uncompressedSize, n);
            EXPECT_EQ(info.compressedSize, n);
        }
        std::vector<uint8_t> out(data.size());
        EXPECT_EQ(extractArchiveEntryToMemory(h, index, out.data(), uint32_t(out.size())), c.extracted);
        if (c.extracted == zipOk) {
            EXPECT_EQ(out, data);
        }
        // The entry after it is read either way.
        ASSERT_EQ(findArchiveEntry(h, u"next", false, &index, &info), zipOk);
        EXPECT_EQ(extractArchiveEntryToMemory(h, index, out.data(), 3), zipOk);
        EXPECT_EQ(closeArchiveReader(h), zipOk);
    }
}

// Beyond 65,535 entries the end record's count saturates and the Zip64 end record holds it:
// every entry is walked, and those on either side of the 16-bit limit are found and read.
TEST(ZipReader, EntriesBeyondTheEndRecordsCount) {
    const uint32_t count = 70000;
    std::vector<RawEntry> entries(count);
    for (uint32_t i = 0; i < count; i++) {
        // Five digits pad the names to equal length, 7 characters in all, which fits the buffer
        // with its terminator.
        char name[16];
        std::snprintf(name, sizeof name, "e/%05u", unsigned(i));
        entries[i].name = name;
        // The content is the entry's own number, so reading a wrong entry shows up as wrong data.
        const std::string text = std::to_string(i);
        entries[i].data.assign(text.begin(), text.end());
    }
    const std::vector<uint8_t> plain = rawArchive(entries);
    const uint32_t size = getU32(plain.data() + plain.size() - 22 + 12);
    const uint32_t offset = getU32(plain.data() + plain.size() - 22 + 16);
    const std::vector<uint8_t> bytes = withZip64End(plain, {count, size, offset});
    ZipHandle* h = open(bytes, nullptr);
    ASSERT_NE(h, nullptr);
    auto* reader = static_cast<ZipReader*>(h->object);
    EXPECT_EQ(reader->entryCount(), int32_t(count));
    // Walking moves the directory's current position, so the functions take it as non-const, while
    // the reader hands it out const.
    auto* directory = const_cast<ZipDirectory*>(reader->directory());
    uint32_t walked = 0;
    // 0 means that the directory stands on an entry; any other value ends the walk, whether at the
    // end or on an error. The count below tells the two apart.
    for (int r = firstDirectoryEntry(directory); r == 0; r = nextDirectoryEntry(directory)) walked++;
    EXPECT_EQ(walked, count);
    // 65,535 is the largest 16-bit number. An index cut to 16 bits would turn 65,536 into 0 and
    // 69,999 into 4,463, so the entries around the limit and the last one are checked.
    for (int32_t i : {0, 65534, 65535, 65536, 69999}) {
        const std::u16string wide(entries[size_t(i)].name.begin(), entries[size_t(i)].name.end());
        int32_t index = -1;
        ASSERT_EQ(findArchiveEntry(h, wide.c_str(), false, &index, nullptr), zipOk) << i;
        EXPECT_EQ(index, i);
        std::vector<uint8_t> out(entries[size_t(i)].data.size());
        EXPECT_EQ(extractArchiveEntryToMemory(h, index, out.data(), uint32_t(out.size())), zipOk) << i;
        EXPECT_EQ(out, entries[size_t(i)].data);
    }
    EXPECT_EQ(closeArchiveReader(h), zipOk);
}

// Entries whose bytes overlap make no archive: read through many entries, one stream expands
// far beyond the archive's size. Entries that only touch are an archive like any other.
TEST(ZipReader, OverlappingEntriesAreRefused) {
    // One Deflate stream of 2.2 MiB behind 50 central records: 110 MiB from about 10 KiB.
    const std::vector<uint8_t> zeros(2300000, 0);
    // The name has two characters so that two digits can replace it below without changing the
    // record's length.
    const std::vector<uint8_t> one = writeArchive({{u"aa", zeros}});
    // Six bytes before the end is the end record's field for the directory's offset.
    const uint32_t directory = getU32(one.data() + one.size() - 6);
    const std::vector<uint8_t> record(one.begin() + directory, one.end() - 22);
    std::vector<uint8_t> bomb(one.begin(), one.begin() + directory);
    for (int i = 0; i < 50; i++) {
        std::vector<uint8_t> r = record;
        // The name follows the 46 fixed bytes of the central record. The records become "00" to
        // "49", all pointing at the same local header.
        r[46] = uint8_t('0' + i / 10);
        r[47] = uint8_t('0' + i % 10);
        bomb.insert(bomb.end(), r.begin(), r.end());
    }
    std::vector<uint8_t> end(one.end() - 22, one.end());
    // The two counts and the directory's size are updated. Its offset stays right, because the
    // directory still starts directly after the one entry.
    putU16(end.data() + 8, 50);
    putU16(end.data() + 10, 50);
    putU32(end.data() + 12, uint32_t(record.size() * 50));
    bomb.insert(bomb.end(), end.begin(), end.end());
    // Each record adds 46 + 2 + 9 = 57 bytes, 2,850 for all fifty. The limit confirms that the
    // archive stays tiny beside what it would expand to.
    ASSERT_LT(bomb.size(), 12000u);

    // Two stored entries side by side; the first one's compressed size reaches into the second.
    const std::vector<uint8_t> a = archive_test::textBytes(1000), b = {1, 2, 3};
    const std::vector<uint8_t> timeStamp = {'U', 'T', 5, 0, 1, 0xE8, 3, 0, 0};
    // Both arguments go into the central records alone; the local headers and the data remain
    // correct and side by side.
    auto pair = [&](uint32_t firstCompressed, uint32_t secondOffset) {
        return rawArchive({{.name = "a", .data = a, .localExtra = timeStamp, .centralCompressed = firstCompressed},
                           {.name = "b", .data = b, .centralOffset = secondOffset}});
    };
    // Where the second local header really starts: 30 fixed bytes, a name of 1, an extra field of
    // 9 and 1,000 bytes of data, so 1,040. With a compressed size of 1,001 the first entry ends at
    // 1,041. A check that ignored the local extra field would get 1,032 and miss the overlap.
    const uint32_t second = 30 + 1 + 9 + 1000;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool opens;
    } cases[] = {
        {"50 records of one stream", bomb, false},
        {"one record of that stream", one, true},
        {"side by side", pair(1000, second), true},
        // Only its local extra field takes the first entry into the second.
        {"one byte into the next header", pair(1001, second), false},
        {"two records of one empty entry", rawArchive({{.name = "a"}, {.name = "b", .centralOffset = 0}}), false},
        {"the second inside the first's data", pair(1000, 100), false},
    };
    // Two entries at offset 0 overlap even without data, because they share a header. The refusal
    // comes at open, before an entry is read, and the directory layer reports it as zipBadArchive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZipHandle* h = open(c.bytes);
        EXPECT_EQ(h != nullptr, c.opens);
        if (!h) {
            EXPECT_EQ(unzipLastResult, zipFileError);
            int error = 0;
            EXPECT_EQ(openDirectory(openByteSource(c.bytes.data(), uint32_t(c.bytes.size()), 3, nullptr), &error),
                      nullptr);
            EXPECT_EQ(error, zipBadArchive);
            continue;
        }
        closeArchiveReader(h);
    }
    // The single entry with its high ratio of expansion is legitimate and has to extract in full;
    // it is the sharing of bytes that is refused.
    ZipHandle* h = open(one);
    std::vector<uint8_t> out(zeros.size());
    EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size())), zipOk);
    EXPECT_EQ(out, zeros);
    closeArchiveReader(h);
}

// A piecewise extraction ended by another call is reported on its next piece; the one after
// starts the entry again.
TEST(ZipReader, InterruptedPiecewiseReadIsAnError) {
    const std::vector<uint8_t> a = archive_test::textBytes(50000), b = archive_test::randomBytes(3000, 6);
    const std::vector<uint8_t> bytes = writeArchive({{u"a", a}, {u"b", b}});
    std::vector<uint8_t> out(a.size()), other(b.size());
    ZipEntryInfo info;
    int32_t index;
    const struct {
        const char* what;
        // Each action is one that uses the reader between two pieces of entry 0. Even finding or
        // describing that same entry ends the running read.
        std::function<void(ZipHandle*)> interrupt;
    } cases[] = {
        {"find another", [&](ZipHandle* h) { EXPECT_EQ(findArchiveEntry(h, u"b", false, &index, &info), zipOk); }},
        {"find the same", [&](ZipHandle* h) { EXPECT_EQ(findArchiveEntry(h, u"a", false, &index, nullptr), zipOk); }},
        {"describe the same", [&](ZipHandle* h) {
             EXPECT_EQ(static_cast<ZipReader*>(h->object)->getEntry(0, &info), zipOk);
         }},
        {"extract another", [&](ZipHandle* h) {
             EXPECT_EQ(extractArchiveEntryToMemory(h, 1, other.data(), uint32_t(other.size())), zipOk);
         }},
        {"read another in part", [&](ZipHandle* h) {
             EXPECT_EQ(extractArchiveEntryToMemory(h, 1, other.data(), 100), zipMoreData);
         }},
        {"extract another to a descriptor", [&](ZipHandle* h) {
             // The qualified name picks the system call and not this file's helper. The null
             // device takes the data, as just the effect on the reader matters.
             int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
             EXPECT_EQ(extractArchiveEntry(h, 1, &fd, 0, zipSourceKindHandle), zipOk);
             ::close(fd);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZipHandle* h = open(bytes);
        ASSERT_NE(h, nullptr);
        // Two pieces are read so that the read is well under way, at byte 2,000 of 50,000, when
        // the action comes.
        ASSERT_EQ(extractArchiveEntryToMemory(h, 0, out.data(), 1000), zipMoreData);
        ASSERT_EQ(extractArchiveEntryToMemory(h, 0, out.data() + 1000, 1000), zipMoreData);
        c.interrupt(h);
        // The caller believes it is continuing at byte 2,000. Starting again silently would put
        // the entry's first bytes there, so this call fails. The error also clears the state, and
        // the next call delivers the entry from the start.
        EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out.data() + 2000, 1000), zipDataError);
        EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size())), zipOk);
        EXPECT_EQ(out, a);
        closeArchiveReader(h);
    }
    // Ended by a failed find nothing is interrupted, and an entry not yet read restarts freely.
    ZipHandle* h = open(bytes);
    ASSERT_EQ(extractArchiveEntryToMemory(h, 0, out.data(), 1000), zipMoreData);
    EXPECT_EQ(findArchiveEntry(h, u"missing", false, &index, nullptr), zipNotFound);
    // The failed find left the read alone, so this call continues at byte 1,000 and the remaining
    // 49,000 bytes finish the entry.
    EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out.data() + 1000, uint32_t(out.size()) - 1000), zipOk);
    EXPECT_EQ(out, a);
    // An empty buffer takes no data from the entry. Turning to another entry and back afterwards
    // loses nothing, so the last extraction isn't reported as interrupted.
    EXPECT_EQ(extractArchiveEntryToMemory(h, 0, nullptr, 0), zipMoreData);
    EXPECT_EQ(extractArchiveEntryToMemory(h, 1, other.data(), uint32_t(other.size())), zipOk);
    EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size())), zipOk);
    closeArchiveReader(h);
}

// An empty entry has ended even when the buffer is empty; a non-empty one still goes on.
TEST(ZipReader, EmptyEntriesIntoEmptyBuffers) {
    // A complete Deflate stream that inflates to nothing. The entry has a compressed size of 2 and
    // an uncompressed size of 0, so its end can't be judged by the compressed size.
    const uint8_t emptyDeflate[] = {0x03, 0x00};
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        ZipResult result;
    } cases[] = {
        {"stored", storedArchive("e", {}), zipOk},
        {"deflated", storedArchive("e", {emptyDeflate, emptyDeflate + 2}, [](ZipEntryRecord& r) {
             // storedArchive has described the two bytes as stored data. The record is changed to
             // describe what they inflate to; the CRC-32 of no bytes is 0.
             r.method = 8;
             r.uncompressedSize = 0;
             r.crc32 = 0;
         }), zipOk},
        {"one byte", storedArchive("e", {1}), zipMoreData},
    };
    for (const auto& c : cases) {
        ZipHandle* h = open(c.bytes);
        ASSERT_NE(h, nullptr) << c.what;
        // A null buffer is accepted together with length 0. The result depends on whether the
        // entry has data left.
        EXPECT_EQ(extractArchiveEntryToMemory(h, 0, nullptr, 0), c.result) << c.what;
        closeArchiveReader(h);
    }
    ZipHandle* w = createMemoryArchive(nullptr, 1000, "");
    ASSERT_EQ(addArchiveEntry(w, u"folder", nullptr, 0, zipSourceFolder), zipOk);
    const uint8_t* start;
    uint32_t length;
    ASSERT_EQ(getArchiveBytes(w, &start, &length), zipOk);
    // Reads directly from the writer's bytes without a copy, so the writer is closed last, after
    // the reader.
    ZipHandle* h = openMemoryArchive(start, length, "");
    EXPECT_EQ(extractArchiveEntryToMemory(h, 0, nullptr, 0), zipOk);
    closeArchiveReader(h);
    closeArchiveWriter(w);
}

// Every name the writer takes can be found, up to its 259 bytes, in either mode.
TEST(ZipReader, LongestWrittenNameIsFound) {
    // Plain ASCII, so characters and bytes are the same number and 259 is exactly the limit.
    const std::u16string longest(259, u'n');
    std::u16string upper(259, u'N');
    const std::vector<uint8_t> bytes = writeArchive({{u"short", {1}}, {longest, {2}}});
    ZipHandle* h = open(bytes);
    ASSERT_NE(h, nullptr);
    int32_t index = -1;
    ZipEntryInfo info;
    EXPECT_EQ(findArchiveEntry(h, longest.c_str(), false, &index, &info), zipOk);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(std::u16string(info.name), longest);
    EXPECT_EQ(findArchiveEntry(h, upper.c_str(), true, &index, nullptr), zipOk);
    EXPECT_EQ(findArchiveEntry(h, upper.c_str(), false, &index, nullptr), zipNotFound);
    // With 260 characters the name is one over the limit. It must not be cut to 259, as it would
    // then match the stored entry.
    EXPECT_EQ(findArchiveEntry(h, (longest + u"n").c_str(), false, &index, nullptr), zipNotFound);
    closeArchiveReader(h);
}

namespace {

// The first data byte, from the start, whose flip still inflates to the entry's full length
// (so only the CRC-32 can tell): a distance or a literal changed, the stream intact.
size_t flipThatStillInflates(const std::vector<uint8_t>& deflated, const std::vector<uint8_t>& plain) {
    // One byte more than the entry needs, so that a damaged stream which produces too much is
    // noticed by its length.
    std::vector<uint8_t> damaged = deflated, out(plain.size() + 1);
    // The search begins in the middle of the stream, so a position that is found is greater than
    // 0, and 0 can stand for none.
    for (size_t at = deflated.size() / 2; at < deflated.size(); at++) {
        damaged[at] ^= 1;
        z_stream z{};
        // Negative window bits select raw Deflate without the zlib header and trailer, which is
        // how ZIP entries hold it.
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = damaged.data();
        z.avail_in = uInt(damaged.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        const int r = inflate(&z, Z_FINISH);
        // The stream must end properly, with the expected length and with its input used up.
        // Otherwise the reader could refuse the entry for its structure, and the CRC check
        // wouldn't be reached.
        const bool same = r == Z_STREAM_END && z.total_out == plain.size() && z.avail_in == 0;
        inflateEnd(&z);
        // The flip is undone so that each try differs from the original in a single bit.
        damaged[at] ^= 1;
        // A flip that happens to give the same bytes would also pass the CRC, so the output has to
        // be different.
        if (same && !std::equal(plain.begin(), plain.end(), out.begin())) return at;
    }
    return 0;
}

// Sorted because a directory is listed in no fixed order. The names would also reveal a temporary
// file left behind by an extraction.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// An entry that fails its CRC-32 or ends early is refused on every path, as into memory, and
// extracted by name it leaves no file that looks whole: none where there was none, the older
// file as it was where there was one, and nothing half-written beside them.
TEST(ZipReader, DamagedEntryExtractedToAFileLeavesNoFile) {
    const std::vector<uint8_t> text = archive_test::textBytes(60000);
    const std::vector<uint8_t> deflated = writeArchive({{u"entry", text}});
    // Local header of 30, the name "entry" of 5 and the extra field of 17. Both builders use this
    // layout, so the offset fits the stored archive as well as the deflated one.
    const size_t dataStart = 30 + 5 + 17;
    // The compressed size is at offset 18 of the local header. It limits the search to the entry's
    // own data.
    const uint32_t deflatedSize = getU32(deflated.data() + 18);
    const size_t flip = flipThatStillInflates(
        {deflated.begin() + long(dataStart), deflated.begin() + long(dataStart + deflatedSize)}, text);
    // If no flip qualified, the deflated case would damage the stream's first byte instead and
    // test something else, so the test stops here.
    ASSERT_GT(flip, 0u) << "no flip of the Deflate data keeps its length";
    auto damaged = [](std::vector<uint8_t> bytes, size_t at) {
        bytes[at] ^= 1;
        return bytes;
    };
    std::vector<uint8_t> longer = deflated;  // both headers claim 1,000 bytes more than the data gives
    // Start of the central record: back over the end record and 46 fixed bytes, 5 of name and 9 of
    // extra field.
    const size_t central = longer.size() - 22 - 46 - 5 - 9;
    putU32(longer.data() + 22, uint32_t(text.size() + 1000));
    putU32(longer.data() + central + 24, uint32_t(text.size() + 1000));
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        ZipResult result;
    } cases[] = {
        {"intact", deflated, zipOk},
        {"stored, a byte flipped", damaged(storedArchive("entry", text), dataStart + text.size() / 2), zipCrcError},
        {"deflated, a byte flipped", damaged(deflated, dataStart + flip), zipCrcError},
        {"deflated, sizes beyond its data", longer, zipDataError},
    };
    archive_test::TempDir dir;
    const std::vector<uint8_t> older = {'o', 'l', 'd'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZipHandle* h = open(c.bytes);
        ASSERT_NE(h, nullptr);
        // Large enough for the 61,000 bytes that the altered headers claim, so a full buffer can't
        // be the reason why the read stops.
        std::vector<uint8_t> out(text.size() + 1000);
        EXPECT_EQ(extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size())), c.result);
        const std::string byFd = dir.file("by-fd");
        // A descriptor belongs to the caller, so the checks on what is left behind apply to the
        // path target below. Here just the result code is compared, and the file is removed.
        int fd = ::open(byFd.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_EQ(extractArchiveEntry(h, 0, &fd, 0, zipSourceKindHandle), c.result);
        ::close(fd);
        std::filesystem::remove(byFd);
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(existing ? "over an older file" : "as a new file");
            const std::string target = dir.file("out/entry.txt");
            // Each round starts without the folder. For a new file the extraction has to create
            // it; for an existing one the test makes it and puts the older file inside.
            std::filesystem::remove_all(dir.path() / "out");
            if (existing) {
                std::filesystem::create_directories(dir.path() / "out");
                archive_test::writeFile(target, older);
            }
            const std::u16string wide = utf8ToWide(target.data(), target.size());
            EXPECT_EQ(extractArchiveEntry(h, 0, const_cast<char16_t*>(wide.c_str()), 0, zipSourceKindFile),
                      c.result);
            if (c.result == zipOk) {
                EXPECT_TRUE(archive_test::sameBytes(archive_test::readFile(target), text));
            } else if (existing) {
                // The old content must survive unchanged, so the target can't be truncated or
                // overwritten before the entry has passed its checks.
                EXPECT_TRUE(archive_test::sameBytes(archive_test::readFile(target), older));
            } else {
                EXPECT_FALSE(std::filesystem::exists(target));
            }
            const bool kept = c.result == zipOk || existing;
            // The folder itself has to exist even after a failed extraction, since listing a
            // missing one throws. It must hold the target alone, or nothing if there was no older
            // file.
            EXPECT_EQ(filesIn(dir.path() / "out"), kept ? std::vector<std::string>{"entry.txt"}
                                                        : std::vector<std::string>{});
        }
        closeArchiveReader(h);
    }
}
