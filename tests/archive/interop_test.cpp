// Archives checked against Info-ZIP zip/unzip and Python's zipfile, made at test time.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>

#include <unistd.h>
#include <zlib.h>

#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "tests/archive/archive_test_support.h"

using archive_test::FixedClock;
using archive_test::run;
using archive_test::TempDir;
using archive_test::writeFile;

namespace {

// Puts the text in single quotes so that the shell takes it as one word. Nothing is escaped, so
// the text must not hold a single quote itself.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Checks an archive of ours with Python: every entry's flags, method, CRC, sizes, made-by and
// attributes, and read() against the expected files in the folder.
const char* const pythonCheckOurs = R"PY(
import sys, zipfile, zlib, os
path, folder, password, expect_flags = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
pwd = password.encode() if password else None
with zipfile.ZipFile(path) as z:
    if not pwd:
        bad = z.testzip()
        assert bad is None, "testzip: %r" % bad
    for info in z.infolist():
        # The UTF-8 flag is set exactly for names beyond ASCII, which Python then decodes as UTF-8.
        assert bool(info.flag_bits & 0x800) == (not info.filename.isascii()), (info.filename, info.flag_bits)
        info_flags = info.flag_bits & ~0x800
        assert info.create_system == 11 and info.create_version == 0x17, (info.filename, info.create_system, info.create_version)
        if info.filename.endswith('/'):
            assert info.compress_type == 0 and info.file_size == 0 and info.external_attr == 0x41C00010, info
            assert info_flags == 2 or info_flags == 0 or info_flags == 8, info.flag_bits
            continue
        expected = open(os.path.join(folder, info.filename.replace('/', '_')), 'rb').read()
        assert info.compress_type == 8, info.compress_type
        assert info_flags == expect_flags, (info.filename, info.flag_bits)
        assert info.external_attr == 0x80000000, hex(info.external_attr)
        assert info.file_size == len(expected), (info.file_size, len(expected))
        assert info.CRC == zlib.crc32(expected), info.filename
        data = z.read(info, pwd=pwd)
        assert data == expected, info.filename
        if pwd:
            try:
                z.read(info, pwd=b'not the password')
                raise SystemExit("a wrong password was accepted")
            except (RuntimeError, zipfile.BadZipFile, zlib.error):
                pass
print("ok")
)PY";

// Makes archives with Python's zipfile: stored, deflated, and written to an unseekable stream.
const char* const pythonMakeArchives = R"PY(
import sys, zipfile, os
folder = sys.argv[1]
a = open(os.path.join(folder, 'a.txt'), 'rb').read()
b = open(os.path.join(folder, 'b.bin'), 'rb').read()
for name, method in (('py-stored.zip', zipfile.ZIP_STORED), ('py-deflated.zip', zipfile.ZIP_DEFLATED)):
    with zipfile.ZipFile(os.path.join(folder, name), 'w', method) as z:
        z.writestr('a.txt', a)
        z.writestr('dir/b.bin', b)
class Unseekable:
    def __init__(self, f): self.f = f
    def write(self, data): return self.f.write(data)
    def flush(self): self.f.flush()
with open(os.path.join(folder, 'py-stream.zip'), 'wb') as f:
    with zipfile.ZipFile(Unseekable(f), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('a.txt', a)
        with z.open('dir/b.bin', 'w') as w:
            w.write(b)
# Zip64 extra fields in the local headers, seekable and streamed.
with zipfile.ZipFile(os.path.join(folder, 'py-zip64.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in (('a.txt', a), ('dir/b.bin', b)):
        with z.open(name, 'w', force_zip64=True) as w:
            w.write(data)
with open(os.path.join(folder, 'py-zip64-stream.zip'), 'wb') as f:
    with zipfile.ZipFile(Unseekable(f), 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in (('a.txt', a), ('dir/b.bin', b)):
            with z.open(name, 'w', force_zip64=True) as w:
                w.write(data)
print("ok")
)PY";

// One entry an archive must hold, in the form the reader finds it: slashes between the parts of
// the name, and a folder has a trailing slash, empty data and the folder mark set.
struct Expected {
    std::u16string name;
    std::vector<uint8_t> data;
    bool folder = false;
};

// Opens the archive from memory and by file name, finds every expected entry and extracts it.
void expectOurReaderReads(const std::string& path, const std::vector<Expected>& entries,
                          const char* password = nullptr) {
    // The assertions below leave only this helper when they fail, so the calling test goes on to
    // its next archive. The trace tells which archive a failure belongs to.
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes = archive_test::readFile(path);
    ASSERT_FALSE(bytes.empty());
    std::u16string widePath = utf8ToWide(path.data(), path.size());
    // Round 0 opens the bytes already read into memory and round 1 opens the file by its name, so
    // both kinds of source go through the same checks.
    for (int how = 0; how < 2; how++) {
        ZipHandle* h = how == 0 ? openMemoryArchive(bytes.data(), uint32_t(bytes.size()), password)
                                : openArchiveReader(widePath.c_str(), 0, zipSourceKindFile, password);
        ASSERT_NE(h, nullptr) << "open failed: " << std::hex << unzipLastResult;
        for (const Expected& e : entries) {
            int32_t index;
            ZipEntryInfo info;
            ASSERT_EQ(findArchiveEntry(h, e.name.c_str(), false, &index, &info), zipOk)
                << std::string(e.name.begin(), e.name.end());
            EXPECT_EQ(info.uncompressedSize, e.data.size());
            // A loose bound, since the tool that made the archive decides how well the data is
            // packed. It still catches a size field read from the wrong place.
            EXPECT_LE(info.compressedSize, bytes.size());
            // 0x10 is the DOS folder attribute.
            EXPECT_EQ((info.attributes & 0x10) != 0, e.folder);
            // The spare byte gives even a folder or an empty file a real buffer to extract into.
            // The resize below drops it again before the comparison.
            std::vector<uint8_t> out(e.data.size() + 1);
            EXPECT_EQ(extractArchiveEntryToMemory(h, index, out.data(), uint32_t(out.size())), zipOk);
            out.resize(e.data.size());
            EXPECT_EQ(out, e.data) << std::string(e.name.begin(), e.name.end());
            // A small buffer takes the entry in pieces.
            if (e.data.size() > 1000) {
                // The same entry was just extracted whole, so the first call of the loop must
                // start it over, and each further call must go on where the last one stopped.
                std::vector<uint8_t> piece(777), joined;
                ZipResult r;
                do {
                    r = extractArchiveEntryToMemory(h, index, piece.data(), uint32_t(piece.size()));
                    // The call gives no byte count. zipMoreData means the piece was filled; the
                    // last call leaves whatever is still missing. For 30000 bytes that is 38 full
                    // pieces of 777, or 29526 bytes, and then 474.
                    size_t got = r == zipMoreData ? piece.size() : e.data.size() - joined.size();
                    joined.insert(joined.end(), piece.begin(), piece.begin() + long(got));
                } while (r == zipMoreData);
                EXPECT_EQ(r, zipOk);
                EXPECT_EQ(joined, e.data);
            }
        }
        EXPECT_EQ(closeArchiveReader(h), zipOk);
    }
}

}  // namespace

// Writes the same five entries through the file sink, once plain and once enciphered, then a
// single entry into memory. unzip and Python judge each archive, and our own reader reads back the
// two written to files.
TEST(ZipInterop, ToolsAcceptOurArchives) {
    REQUIRE_TOOL("unzip");
    REQUIRE_TOOL("python3");
    TempDir dir;
    writeFile(dir.file("check.py"), std::string(pythonCheckOurs));
    const std::vector<uint8_t> script = archive_test::inputScript(9, true);
    const std::vector<uint8_t> random = archive_test::randomBytes(400000, 11);
    const std::vector<uint8_t> text = archive_test::textBytes(30000);
    // These files are what check.py compares the entries with. It looks for an entry under its
    // name with slashes turned into underscores, so "stage/notes.txt" is compared with
    // "stage_notes.txt".
    writeFile(dir.file("fsm"), script);
    writeFile(dir.file("random.bin"), random);
    writeFile(dir.file("stage_notes.txt"), text);
    writeFile(dir.file("stage_\xc3\xa9t\xc3\xa9.txt"), script);
    for (const char* password : {"", "pw"}) {
        SCOPED_TRACE(password);
        // Written through the file sink: plain entries are rewritten in place, encrypted ones
        // carry data descriptors.
        const std::string path = dir.file(std::string("ours") + password + ".zip");
        std::u16string widePath = utf8ToWide(path.data(), path.size());
        ZipHandle* h = createArchiveWriter(widePath.c_str(), 0, zipSinkFile, password);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(addArchiveEntryFromMemory(h, u"fsm", script.data(), uint32_t(script.size())), zipOk);
        // The folder is added without a slash, and the writer must store it as "stage/", the name
        // the reader is asked for below.
        EXPECT_EQ(addArchiveEntry(h, u"stage", nullptr, 0, zipSourceFolder), zipOk);
        // Given with a backslash, this name must still be stored with a forward slash: both
        // check.py and our reader look for "stage/notes.txt".
        EXPECT_EQ(addArchiveEntryFromMemory(h, u"stage\\notes.txt", text.data(), uint32_t(text.size())), zipOk);
        EXPECT_EQ(addArchiveEntryFromMemory(h, u"random.bin", random.data(), uint32_t(random.size())), zipOk);
        EXPECT_EQ(addArchiveEntryFromMemory(h, u"stage/\u00e9t\u00e9.txt", script.data(), uint32_t(script.size())),
                  zipOk);
        // The archive has to be closed before the tools open the file, and a failed close leaves
        // nothing worth checking.
        ASSERT_EQ(closeArchiveWriter(h), zipOk);

        // Without a password the -P option is left out altogether.
        const std::string pw = *password ? std::string(" -P ") + password : "";
        auto t = run("unzip" + pw + " -t " + quoted(path));
        EXPECT_EQ(t.status, 0) << t.output;
        // The last argument is the flag word expected of the files: 9 is 1 for enciphered plus 8
        // for a data descriptor, and 2 is the Deflate level bit alone. The password stays in
        // quotes so that an empty one still counts as an argument and the flags remain the fourth.
        auto py = run("python3 " + quoted(dir.file("check.py")) + " " + quoted(path) + " " +
                      quoted(dir.path().string()) + " '" + password + "' " + (*password ? "9" : "2"));
        EXPECT_EQ(py.status, 0) << py.output;
        // The right password passing proves little if any password would do, so a wrong one has to
        // make unzip fail.
        if (*password) {
            auto wrong = run("unzip -P nope -t " + quoted(path));
            EXPECT_NE(wrong.status, 0) << wrong.output;
        }
        expectOurReaderReads(path, {{u"fsm", script}, {u"stage/", {}, true}, {u"stage/notes.txt", text},
                                    {u"random.bin", random}, {u"stage/\u00e9t\u00e9.txt", script}},
                             password);
    }
    // The game's own archive, from memory.
    ZipHandle* h = createMemoryArchive(nullptr, 100000, "");
    ASSERT_EQ(addArchiveEntryFromMemory(h, u"fsm", script.data(), uint32_t(script.size())), zipOk);
    const uint8_t* start;
    uint32_t length;
    // The pointer and length come from the open writer, so the bytes are copied to the file before
    // the writer is closed.
    ASSERT_EQ(getArchiveBytes(h, &start, &length), zipOk);
    writeFile(dir.file("stage.zip"), std::vector<uint8_t>(start, start + length));
    closeArchiveWriter(h);
    auto t = run("unzip -t " + quoted(dir.file("stage.zip")));
    EXPECT_EQ(t.status, 0) << t.output;
    // The '' holds the place of the empty password. Without it the 2 would become the password and
    // the flags would be missing.
    auto py = run("python3 " + quoted(dir.file("check.py")) + " " + quoted(dir.file("stage.zip")) + " " +
                  quoted(dir.path().string()) + " '' 2");
    EXPECT_EQ(py.status, 0) << py.output;
}

namespace {

// Writes an archive through a memory sink (seekable) or a pipe (not) and gives its bytes.
std::vector<uint8_t> writeThrough(bool pipeSink, const char* password,
                                  const std::function<void(ZipHandle*)>& add) {
    std::vector<uint8_t> bytes;
    if (!pipeSink) {
        ZipHandle* h = createMemoryArchive(nullptr, 2000000, password);
        add(h);
        const uint8_t* start = nullptr;
        uint32_t length = 0;
        // A failed ASSERT returns without a value, which a function that returns a vector can't
        // do, so the checks here are EXPECT. After a failure start is still null, the result stays
        // empty, and the callers stop at their own check of the size.
        EXPECT_EQ(getArchiveBytes(h, &start, &length), zipOk);
        if (start) bytes.assign(start, start + length);
        closeArchiveWriter(h);
        return bytes;
    }
    archive_test::DrainedPipe sink;
    ZipHandle* h = createArchiveWriter(sink.writingEnd(), 0, zipSinkHandle, password);
    EXPECT_NE(h, nullptr);
    add(h);
    EXPECT_EQ(closeArchiveWriter(h), zipOk);
    // The bytes are collected after the writer is closed, so that what closing writes, the
    // directory included, is among them.
    return sink.finish();
}

// Raw Deflate data that ends exactly at its last byte and inflates to want.
::testing::AssertionResult inflatesExactlyTo(const uint8_t* data, uint32_t length,
                                             const std::vector<uint8_t>& want) {
    // The spare byte shows up a stream that is too long: one byte too many makes total_out larger
    // than want, and more than that leaves inflate without room, so it can't report the end of the
    // stream.
    std::vector<uint8_t> out(want.size() + 1);
    z_stream z{};
    // Negative window bits tell zlib to expect raw Deflate data, without the zlib header and
    // checksum, which is how a ZIP entry holds it.
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = length;
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // All input and all output room are given at once, so a single call with Z_FINISH must reach
    // the end of the stream. Any result but Z_STREAM_END means damaged or cut-off data.
    const int r = inflate(&z, Z_FINISH);
    // Input left over after the end of the stream means that the caller's length, worked out from
    // the positions of the headers, covers more than the Deflate data.
    const uInt left = z.avail_in;
    out.resize(z.total_out);
    inflateEnd(&z);
    if (r != Z_STREAM_END) return ::testing::AssertionFailure() << "inflate gave " << r;
    if (left) return ::testing::AssertionFailure() << "the stream ends " << left << " bytes before the descriptor";
    return archive_test::sameBytes(out, want);
}

}  // namespace

// An entry that can't have its local header rewritten (into a pipe, or enciphered) is closed by
// a data descriptor: its signature, CRC-32 and sizes are the central record's and the data's
// own, the local header keeps what it first said, and readers that trust the directory and one
// that streams through the descriptors (funzip) all read the archive.
TEST(ZipInterop, DataDescriptorsMatchTheirEntries) {
    REQUIRE_TOOL("unzip");
    REQUIRE_TOOL("funzip");
    REQUIRE_TOOL("python3");
    FixedClock clock;
    TempDir dir;
    writeFile(dir.file("check.py"), std::string(pythonCheckOurs));
    // One entry to add, and what its headers must say. The name is the stored one, so a folder's
    // ends in a slash.
    struct Entry {
        const char* name;
        std::vector<uint8_t> data;
        // Chooses the call that addAll makes. It matters for the headers too, since a pipe can't
        // tell its length beforehand.
        enum { memory, pipe, folder } source;
        uint32_t declared;  // the uncompressed size the local header first gives
    };
    const std::vector<uint8_t> script = archive_test::inputScript(3, true);
    // The entry from a pipe has no known length when its local header is written, so 0xFFFFFFFF
    // stands there. random.bin comes from memory, and its header can give the real 70000 at once.
    const std::vector<Entry> entries = {
        {"fsm", script, Entry::memory, 331070},
        {"stage/", {}, Entry::folder, 0},
        {"notes.txt", archive_test::textBytes(30000), Entry::pipe, 0xFFFFFFFFu},
        {"random.bin", archive_test::randomBytes(70000, 12), Entry::memory, 70000},
    };
    // check.py reads these as the expected data. None of the file names has a slash in it, so they
    // need no underscores.
    for (const Entry& e : entries)
        if (e.source != Entry::folder) writeFile(dir.file(e.name), e.data);
    // Each archive of this test is filled by this one function, so sizes measured in one of them
    // can be compared with another.
    auto addAll = [&](ZipHandle* h) {
        for (const Entry& e : entries) {
            const std::string name(e.name);
            const std::u16string wide = utf8ToWide(name.data(), name.size());
            if (e.source == Entry::folder) {
                // Drops the trailing slash, so "stage/" is added as "stage" and the writer has to
                // put the slash back.
                EXPECT_EQ(addArchiveEntry(h, wide.substr(0, wide.size() - 1).c_str(), nullptr, 0, zipSourceFolder),
                          zipOk);
            } else if (e.source == Entry::memory) {
                EXPECT_EQ(addArchiveEntryFromMemory(h, wide.c_str(), e.data.data(), uint32_t(e.data.size())), zipOk);
            } else {
                int fd = archive_test::pipeHolding(e.data);
                EXPECT_EQ(addArchiveEntry(h, wide.c_str(), &fd, 0, zipSourceHandle), zipOk);
                // The descriptor still belongs to the test after the call, so it is closed here
                // once the entry has been read from it.
                close(fd);
            }
        }
    };
    // The same entries unenciphered into memory: the Deflate data an enciphered entry holds.
    std::map<std::string, uint32_t> deflatedSize;
    {
        const std::vector<uint8_t> plain = writeThrough(false, "", addAll);
        // 22 bytes is the size of the end record when no archive comment follows it. The check
        // keeps the pointer arithmetic below inside the buffer.
        ASSERT_GT(plain.size(), 22u);
        // Offset 16 of the end record gives the place of the central directory.
        const uint8_t* c = plain.data() + getU32(plain.data() + plain.size() - 22 + 16);
        // A central header is 46 fixed bytes followed by the name, the extra field and the
        // comment, whose lengths are at 28, 30 and 32. Their sum is the step to the next header.
        // The compressed size is at 20.
        for (size_t i = 0; i < entries.size(); i++, c += 46 + getU16(c + 28) + getU16(c + 30) + getU16(c + 32))
            deflatedSize[entries[i].name] = getU32(c + 20);
    }
    const struct {
        const char* what;
        bool pipeSink;
        const char* password;
    } cases[] = {
        {"into memory", false, ""},  // no descriptor at all
        {"enciphered, into memory", false, "pw"},
        {"into a pipe", true, ""},
        {"enciphered, into a pipe", true, "pw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool enciphering = *c.password != 0;
        const std::vector<uint8_t> bytes = writeThrough(c.pipeSink, c.password, addAll);
        ASSERT_GT(bytes.size(), 22u);
        // The writer adds no archive comment, so the end record has to be exactly the last 22
        // bytes. The signature check below confirms it before any field is used.
        const uint8_t* end = bytes.data() + bytes.size() - 22;
        ASSERT_EQ(getU32(end), zipEndSignature);
        ASSERT_EQ(getU16(end + 10), entries.size());
        const uint32_t directory = getU32(end + 16);
        const uint8_t* central = bytes.data() + directory;
        for (size_t i = 0; i < entries.size(); i++) {
            const Entry& e = entries[i];
            SCOPED_TRACE(e.name);
            const bool folder = e.source == Entry::folder;
            // Into a pipe every entry gets a descriptor, the folder included. Into memory just the
            // enciphered files do, since a folder has no data to encipher.
            const bool descriptor = c.pipeSink || (enciphering && !folder);
            // Taken from the source data and not from the archive, so that the headers are checked
            // against something independent. For the folder's empty data it is 0.
            const uint32_t crc = uint32_t(crc32(0, e.data.data(), uInt(e.data.size())));
            // After the last entry this points at the end record and not at another header, so it
            // must not be read as one then.
            const uint8_t* next =
                central + 46 + getU16(central + 28) + getU16(central + 30) + getU16(central + 32);
            // The entry runs from its local header to the next one's, or to the directory.
            const uint32_t offset = getU32(central + 42);
            // Relies on the entries lying in the order of the directory with nothing between them,
            // so that each one ends where the next begins.
            const uint32_t entryEnd = i + 1 < entries.size() ? getU32(next + 42) : directory;
            // The sizes are unsigned, so the order is checked before the subtractions below, which
            // would otherwise wrap to huge values.
            ASSERT_LT(offset, entryEnd);
            ASSERT_LE(entryEnd, bytes.size());
            const uint8_t* local = bytes.data() + offset;
            ASSERT_EQ(getU32(local), zipLocalSignature);
            ASSERT_EQ(getU16(local + 26), std::strlen(e.name));
            ASSERT_EQ(std::memcmp(local + 30, e.name, std::strlen(e.name)), 0);
            // The local header is 30 fixed bytes plus its own name and extra field. Its extra
            // field may differ in length from the central one, so the lengths are read from this
            // header.
            const uint32_t headerSize = 30 + getU16(local + 26) + getU16(local + 28);
            // A descriptor takes 16 bytes: signature, CRC-32, compressed size and uncompressed
            // size, four each. This must hold before the next line subtracts them.
            ASSERT_GE(entryEnd - offset, headerSize + (descriptor ? 16 : 0));
            // Measured from the positions alone, because a local header followed by a descriptor
            // gives 0 as its compressed size. The recorded sizes are then compared with this one.
            const uint32_t dataSize = entryEnd - offset - headerSize - (descriptor ? 16 : 0);
            const uint8_t* data = local + headerSize;
            // Flags as first written (8, with 1 when enciphered) where a descriptor follows, both
            // headers alike; the level bit alone where the local header was rewritten.
            const uint16_t flags = descriptor ? (folder || !enciphering ? 8 : 9) : (folder ? 0 : 2);
            EXPECT_EQ(getU16(central + 8), flags);
            EXPECT_EQ(getU16(local + 6), flags);
            // Method 8 is Deflate and 0 is stored, which is what a folder uses.
            EXPECT_EQ(getU16(central + 10), folder ? 0 : 8);
            EXPECT_EQ(getU32(central + 16), crc);
            EXPECT_EQ(getU32(central + 20), dataSize);
            EXPECT_EQ(getU32(central + 24), e.data.size());
            if (descriptor) {
                // CRC-32 and compressed size aren't known when the header is first written, so
                // they stay 0, and the uncompressed size stays as first declared. A writer that
                // went back to fill them in would fail here.
                EXPECT_EQ(getU32(local + 14), 0u);
                EXPECT_EQ(getU32(local + 18), 0u);
                EXPECT_EQ(getU32(local + 22), e.declared);
                const uint8_t* d = data + dataSize;
                EXPECT_EQ(getU32(d), zipDescriptorSignature);
                EXPECT_EQ(getU32(d + 4), crc);
                EXPECT_EQ(getU32(d + 8), dataSize);
                EXPECT_EQ(getU32(d + 12), e.data.size());
            } else {
                // Here the writer could go back, so the local header must hold the final values
                // and no descriptor follows the data.
                EXPECT_EQ(getU32(local + 14), crc);
                EXPECT_EQ(getU32(local + 18), dataSize);
                EXPECT_EQ(getU32(local + 22), e.data.size());
            }
            if (folder) {
                EXPECT_EQ(dataSize, 0u);
            } else if (enciphering) {
                // The enciphered bytes can't be inflated, so their length is compared. The cipher
                // keeps the length of the data and puts 12 bytes before it: 5000 bytes of Deflate
                // data would take up 5012.
                EXPECT_EQ(dataSize, deflatedSize[e.name] + 12);  // the encryption header
            } else {
                EXPECT_TRUE(inflatesExactlyTo(data, dataSize, e.data));
            }
            central = next;
        }
        // The walk has to end right at the end record. This shows that the directory holds these
        // entries and nothing after them.
        EXPECT_EQ(central, end);

        const std::string path = dir.file("descriptors.zip");
        writeFile(path, bytes);
        const std::string pw = enciphering ? std::string(" -P ") + c.password : "";
        auto t = run("unzip" + pw + " -t " + quoted(path));
        EXPECT_EQ(t.status, 0) << t.output;
        // The pipe without a password expects 8, a descriptor and no level bit, because the flags
        // can't be changed once they have gone out.
        auto py = run("python3 " + quoted(dir.file("check.py")) + " " + quoted(path) + " " +
                      quoted(dir.path().string()) + " '" + c.password + "' " +
                      (enciphering ? "9" : c.pipeSink ? "8" : "2"));
        EXPECT_EQ(py.status, 0) << py.output;
        // funzip reads the first entry as a stream, trusting its descriptor, and checks it.
        const std::string streamed = dir.file("streamed");
        // funzip takes the password joined to a dash, as "-pw", and the archive on its standard
        // input. The data goes to a file, so f.output is left for messages.
        auto f = run("funzip " + (enciphering ? "-" + std::string(c.password) : std::string()) + " < " +
                     quoted(path) + " > " + quoted(streamed));
        EXPECT_EQ(f.status, 0) << f.output;
        // The script is the first entry added, so it is what funzip must give.
        EXPECT_TRUE(archive_test::sameBytes(archive_test::readFile(streamed), script));
    }
}

// The installed zip and Python write as their versions do (real sizes or placeholders, data
// descriptors or none): whatever they wrote, our reader reads. The layouts themselves are the
// reader's own fixtures (ZipReader.Zip64ExtraFields, ZipReader.EntriesBeyondTheEndRecordsCount).
TEST(ZipInterop, OurReaderReadsInfoZipArchives) {
    REQUIRE_TOOL("zip");
    TempDir dir;
    const std::string d = quoted(dir.path().string());
    const std::vector<uint8_t> a = archive_test::textBytes(50000);
    const std::vector<uint8_t> b = archive_test::randomBytes(20000, 4);
    const std::vector<uint8_t> c = archive_test::textBytes(700);
    writeFile(dir.file("a.txt"), a);
    writeFile(dir.file("b.bin"), b);
    std::filesystem::create_directories(dir.path() / "sub" / "deeper");
    writeFile(dir.file("sub/deeper/c.txt"), c);
    writeFile(dir.file("sub/empty"), std::string());
    // With 1000 bytes put before an archive, every offset in it is 1000 too small. prefixed.zip
    // stays that way, while zip -A corrects the offsets in adjusted.zip.
    writeFile(dir.file("prefix"), std::vector<uint8_t>(1000, 'x'));
    // A comment of 2000 bytes moves the end record away from the end of the file, so the reader
    // has to search backwards for it.
    writeFile(dir.file("comment"), std::string(2000, 'c'));
    // Going through cat gives zip an output it can't seek in, even though the result lands in a
    // file. -0 stores, -fz forces Zip64, and -z takes the archive comment from standard input. The
    // && stops the chain at a command that fails.
    const std::string commands =
        "cd " + d + " && zip -q default.zip a.txt b.bin && zip -q -9 nine.zip a.txt b.bin"
        " && zip -q -0 stored.zip a.txt b.bin && zip -q -P pw locked.zip a.txt b.bin"
        " && zip -q - a.txt b.bin | cat > piped.zip && zip -q -P pw - a.txt b.bin | cat > locked-piped.zip"
        " && zip -q -z commented.zip a.txt b.bin < comment"
        " && cat prefix default.zip > prefixed.zip && cp prefixed.zip adjusted.zip && zip -q -A adjusted.zip"
        " && zip -q -r dirs.zip sub && cat a.txt | zip -q - - | cat > stdin.zip"
        " && zip -q -fz zip64.zip a.txt b.bin && zip -q -fz -0 zip64-stored.zip a.txt b.bin";
    auto made = run(commands);
    ASSERT_EQ(made.status, 0) << made.output;
    const std::vector<Expected> pair = {{u"a.txt", a}, {u"b.bin", b}};
    for (const char* name : {"default.zip", "nine.zip", "stored.zip", "piped.zip", "commented.zip",
                             "prefixed.zip", "adjusted.zip", "zip64.zip", "zip64-stored.zip"})
        expectOurReaderReads(dir.file(name), pair);
    expectOurReaderReads(dir.file("locked.zip"), pair, "pw");
    expectOurReaderReads(dir.file("locked-piped.zip"), pair, "pw");
    // zip -r adds an entry for each folder as well, with a trailing slash.
    expectOurReaderReads(dir.file("dirs.zip"), {{u"sub/", {}, true}, {u"sub/deeper/", {}, true},
                                                {u"sub/deeper/c.txt", c}, {u"sub/empty", {}}});
    // zip names data read from its standard input "-".
    expectOurReaderReads(dir.file("stdin.zip"), {{u"-", a}});
    // Info-ZIP's Unix extra fields come before or after "UT": the walk finds the times.
    std::vector<uint8_t> bytes = archive_test::readFile(dir.file("dirs.zip"));
    ZipHandle* h = openMemoryArchive(bytes.data(), uint32_t(bytes.size()), nullptr);
    ZipEntryInfo info;
    // The index isn't needed here, and null is passed in its place.
    ASSERT_EQ(findArchiveEntry(h, u"sub/deeper/c.txt", false, nullptr, &info), zipOk);
    auto mtime = std::filesystem::last_write_time(dir.path() / "sub" / "deeper" / "c.txt");
    auto unixSeconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(mtime).time_since_epoch()).count();
    // The "UT" field holds whole Unix seconds, so the file's time is cut to seconds before the
    // exact comparison. The DOS time counts in steps of two seconds and would miss an odd one.
    EXPECT_EQ(info.modificationTime, unixToFileTime(uint32_t(unixSeconds)));
    closeArchiveReader(h);
    // A wrong password is refused.
    bytes = archive_test::readFile(dir.file("locked.zip"));
    h = openMemoryArchive(bytes.data(), uint32_t(bytes.size()), "wrong");
    std::vector<uint8_t> out(a.size());
    // Entry 0 is a.txt, the first file given to zip. The buffer has room for all of it, because a
    // buffer that was too small would give zipMoreData and pass this check for the wrong reason.
    EXPECT_NE(extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size())), zipOk);
    closeArchiveReader(h);
}

TEST(ZipInterop, OurReaderReadsPythonArchives) {
    REQUIRE_TOOL("python3");
    TempDir dir;
    const std::vector<uint8_t> a = archive_test::textBytes(60000);
    const std::vector<uint8_t> b = archive_test::randomBytes(30000, 8);
    writeFile(dir.file("a.txt"), a);
    writeFile(dir.file("b.bin"), b);
    writeFile(dir.file("make.py"), std::string(pythonMakeArchives));
    // make.py reads a.txt and b.bin from the folder it is given and writes its archives there too,
    // so the input files have to exist first.
    auto made = run("python3 " + quoted(dir.file("make.py")) + " " + quoted(dir.path().string()));
    ASSERT_EQ(made.status, 0) << made.output;
    // The five archives hold the same two entries and differ in how they are written: stored,
    // deflated, streamed without seeking, and with Zip64 extra fields both ways. One list of
    // expected entries serves them all.
    for (const char* name : {"py-stored.zip", "py-deflated.zip", "py-stream.zip", "py-zip64.zip",
                             "py-zip64-stream.zip"})
        expectOurReaderReads(dir.file(name), {{u"a.txt", a}, {u"dir/b.bin", b}});
}

// Beyond 65,535 entries: every entry of Python's 70,000-entry archive is listed, found and read.
TEST(ZipInterop, OurReaderReadsEveryEntryOfAZip64Archive) {
    REQUIRE_TOOL("python3");
    TempDir dir;
    const std::string path = dir.file("many.zip");
    // The script stands in single quotes for the shell, so its own strings use double quotes.
    // Entry i is named "e/" and i in five digits, and holds i as plain decimal text.
    auto made = run("python3 -c '\n"
                    "import io, sys, zipfile\n"
                    "b = io.BytesIO()\n"
                    "with zipfile.ZipFile(b, \"w\", zipfile.ZIP_STORED) as z:\n"
                    "    for i in range(70000):\n"
                    "        z.writestr(zipfile.ZipInfo(\"e/%05d\" % i, (2007, 4, 29, 13, 45, 36)), b\"%d\" % i)\n"
                    "open(sys.argv[1], \"wb\").write(b.getvalue())\n"
                    "' " + quoted(path));
    ASSERT_EQ(made.status, 0) << made.output;
    const std::vector<uint8_t> bytes = archive_test::readFile(path);
    ASSERT_GT(bytes.size(), 22u);
    // From memory: a file source reads header fields one by one, too slow for 70,000 of them.
    ZipHandle* h = openMemoryArchive(bytes.data(), uint32_t(bytes.size()), nullptr);
    ASSERT_NE(h, nullptr);
    auto* reader = static_cast<ZipReader*>(h->object);
    // The end record's 16-bit count can't hold 70000: it would be cut to 4464 or stand at its
    // limit of 65535. The right number has to come from the Zip64 records.
    EXPECT_EQ(reader->entryCount(), 70000);
    // The whole directory walks, header after header.
    auto* directory = const_cast<ZipDirectory*>(reader->directory());
    uint32_t walked = 0;
    // A result of 0 means the walk stands on an entry. An error ends the loop just as the end of
    // the directory does, and the count below then comes out short.
    for (int r = firstDirectoryEntry(directory); r == 0; r = nextDirectoryEntry(directory)) walked++;
    EXPECT_EQ(walked, 70000u);
    // The first and the last entry, and the two at the edge of what 16 bits can number.
    for (int32_t i : {0, 65534, 65535, 69999}) {
        char name[16];
        std::snprintf(name, sizeof name, "e/%05d", int(i));
        const std::u16string wide = utf8ToWide(name, std::strlen(name));
        // Starts at a value no entry has, so an index the call left unset can't pass for entry 0.
        int32_t index = -1;
        ASSERT_EQ(findArchiveEntry(h, wide.c_str(), false, &index, nullptr), zipOk) << name;
        EXPECT_EQ(index, i);
        const std::string expected = std::to_string(i);
        // The buffer is exactly as long as the entry, 1 byte for entry 0 and 5 for entry 65535. An
        // exact fit must give zipOk and not zipMoreData.
        std::vector<uint8_t> out(expected.size());
        EXPECT_EQ(extractArchiveEntryToMemory(h, index, out.data(), uint32_t(out.size())), zipOk) << name;
        EXPECT_EQ(std::string(out.begin(), out.end()), expected);
    }
    EXPECT_EQ(closeArchiveReader(h), zipOk);
}

// An entry from memory carries the moment it was written: the DOS words as local wall time,
// the "UT" field as unix seconds. unzip -l, which shows "UT" in its own zone, lists the local
// time of that moment in the zone it runs in, whichever zone the archive was written in.
TEST(ZipInterop, MemoryEntryTimesListAsLocalTime) {
    REQUIRE_TOOL("unzip");
    TempDir dir;
    // Neither zone has daylight saving time, so one fixed offset is right whenever the test runs.
    const struct {
        const char* zone;
        long offset;  // seconds east of UTC, all year
    } zones[] = {{"UTC", 0}, {"Asia/Tokyo", 9 * 3600}};
    const uint8_t data[] = {'s', 'k', 'y'};
    for (const auto& written : zones) {
        SCOPED_TRACE(written.zone);
        archive_test::TimeZone zone(written.zone);
        // The moment of writing can't be known exactly, so it is enclosed between this time and
        // the one taken after the writer is closed.
        const time_t before = time(nullptr);
        std::tm probe{};
        localtime_r(&before, &probe);
        // Without its zone data the C library quietly falls back to UTC. Tokyo would then have
        // offset 0 and the test would no longer tell the two zones apart.
        ASSERT_EQ(probe.tm_gmtoff, written.offset) << "time zone data for " << written.zone << " is missing";
        ZipHandle* h = createMemoryArchive(nullptr, 1000, "");
        ASSERT_EQ(addArchiveEntryFromMemory(h, u"fsm", data, sizeof data), zipOk);
        const uint8_t* start;
        uint32_t length;
        ASSERT_EQ(getArchiveBytes(h, &start, &length), zipOk);
        // Copied while the writer is still open, since the pointer came from it.
        const std::vector<uint8_t> bytes(start, start + length);
        closeArchiveWriter(h);
        const time_t after = time(nullptr);
        const std::string path = dir.file(std::string("t-") + (written.offset ? "east" : "utc") + ".zip");
        writeFile(path, bytes);
        // Our reader describes the same moment.
        ZipHandle* r = openMemoryArchive(bytes.data(), uint32_t(bytes.size()), "");
        ZipEntryInfo info;
        ASSERT_EQ(findArchiveEntry(r, u"fsm", false, nullptr, &info), zipOk);
        // Both ends are included, as the whole run may fall within one second. This needs the
        // exact seconds of "UT": a DOS time rounded down to an even second could lie before the
        // start.
        EXPECT_GE(info.modificationTime, unixToFileTime(uint32_t(before)));
        EXPECT_LE(info.modificationTime, unixToFileTime(uint32_t(after)));
        closeArchiveReader(r);
        // Each archive is listed in both zones, which gives four pairings. The two where the zones
        // differ show that the listing follows the reader's zone and not the writer's.
        for (const auto& listed : zones) {
            // unzip builds differ in how they write the date: year first, or month first.
            auto shown = [&](time_t t, const char* format) {
                // Shifting the moment by the offset and then breaking it down as UTC gives the
                // wall time of the listed zone without changing the zone of this process. For
                // Tokyo 32400 seconds are added, so 16:30 UTC is shown as 01:30 on the next day.
                const time_t local = t + listed.offset;
                std::tm tm{};
                gmtime_r(&local, &tm);
                char text[32];
                std::strftime(text, sizeof text, format, &tm);
                return std::string(text);
            };
            // TZ is set for this one command, whatever zone the test itself is in at the time.
            auto list = run(std::string("TZ=") + listed.zone + " unzip -l " + quoted(path));
            ASSERT_EQ(list.status, 0) << list.output;
            bool found = false;
            // The listing shows minutes. If the minute turns while the archive is being written,
            // the entry may carry the earlier or the later one, so both are accepted.
            for (time_t t : {before, after})
                for (const char* format : {"%Y-%m-%d %H:%M", "%m-%d-%Y %H:%M", "%m-%d-%y %H:%M"})
                    found = found || list.output.find(shown(t, format)) != std::string::npos;
            EXPECT_TRUE(found) << "listed in " << listed.zone << ", expected "
                               << shown(before, "%Y-%m-%d %H:%M") << ":\n" << list.output;
        }
    }
}

// Empty data from memory is an empty entry, written as an empty file's is, and every reader
// takes it as empty.
TEST(ZipInterop, EmptyEntryFromMemoryIsWrittenLikeAnEmptyFile) {
    REQUIRE_TOOL("unzip");
    REQUIRE_TOOL("python3");
    TempDir dir;
    writeFile(dir.file("empty"), std::string());
    const std::string path = dir.file("empty.zip");
    const std::string source = dir.file("empty");
    const std::u16string wideSource = utf8ToWide(source.data(), source.size());
    ZipHandle* h = createMemoryArchive(nullptr, 1000, "");
    const uint8_t none[1] = {};
    // Length 0 must be taken both with a valid pointer and with null, and both must come out like
    // the empty file added third.
    ASSERT_EQ(addArchiveEntryFromMemory(h, u"memory", none, 0), zipOk);
    ASSERT_EQ(addArchiveEntryFromMemory(h, u"nothing", nullptr, 0), zipOk);
    ASSERT_EQ(addArchiveEntry(h, u"a-file", wideSource.c_str(), 0, zipSourceFile), zipOk);
    const uint8_t* start;
    uint32_t length;
    ASSERT_EQ(getArchiveBytes(h, &start, &length), zipOk);
    const std::vector<uint8_t> bytes(start, start + length);
    closeArchiveWriter(h);
    writeFile(path, bytes);
    // Local headers of the same shape: flags, method, CRC, sizes, then the same Deflate bytes.
    auto local = [&](size_t at) { return std::vector<uint8_t>(bytes.begin() + long(at) + 6, bytes.begin() + long(at) + 10); };
    // The CRC-32, the compressed size and the uncompressed size, four bytes each. The time words
    // before them are left out of both slices, since the entries may differ there.
    auto sizes = [&](size_t at) { return std::vector<uint8_t>(bytes.begin() + long(at) + 14, bytes.begin() + long(at) + 26); };
    // The distance from one local header to the next: 30 fixed bytes, name, extra field and data.
    // It needs the real compressed size in the local header and no descriptor after the data, as
    // plain entries written into memory have.
    auto entryLength = [&](size_t at) { return 30 + getU16(bytes.data() + at + 26) + getU16(bytes.data() + at + 28) + getU32(bytes.data() + at + 18); };
    auto dataOf = [&](size_t at) {
        const size_t d = at + 30 + getU16(bytes.data() + at + 26) + getU16(bytes.data() + at + 28);
        return std::vector<uint8_t>(bytes.begin() + long(d), bytes.begin() + long(d + getU32(bytes.data() + at + 18)));
    };
    // The offsets build on each other from left to right: the first entry is at 0, and each of the
    // others starts where the one before it ends.
    const size_t memory = 0, nothing = entryLength(memory), file = nothing + entryLength(nothing);
    for (size_t at : {memory, nothing}) {
        EXPECT_EQ(local(at), local(file));
        EXPECT_EQ(sizes(at), sizes(file));
        EXPECT_EQ(dataOf(at), dataOf(file));
    }
    // With the comparisons above, this one check shows that all three entries give 0 as their
    // uncompressed size.
    EXPECT_EQ(getU32(bytes.data() + file + 22), 0u);
    auto t = run("unzip -t " + quoted(path));
    EXPECT_EQ(t.status, 0) << t.output;
    // The exact comparison of the list also checks the order of the entries and that there are no
    // others.
    auto py = run("python3 -c 'import sys, zipfile\n"
                  "z = zipfile.ZipFile(sys.argv[1])\n"
                  "assert [(i.filename, i.file_size, z.read(i)) for i in z.infolist()] == "
                  "[(\"memory\", 0, b\"\"), (\"nothing\", 0, b\"\"), (\"a-file\", 0, b\"\")]\n' " + quoted(path));
    EXPECT_EQ(py.status, 0) << py.output;
    ZipHandle* r = openMemoryArchive(bytes.data(), uint32_t(bytes.size()), "");
    ASSERT_NE(r, nullptr);
    for (const char16_t* name : {u"memory", u"nothing"}) {
        int32_t index = -1;
        ZipEntryInfo info;
        ASSERT_EQ(findArchiveEntry(r, name, false, &index, &info), zipOk);
        EXPECT_EQ(info.uncompressedSize, 0u);
        // An empty entry needs no room, so a null buffer of size 0 must be enough to extract it,
        // with zipOk and not zipMoreData.
        EXPECT_EQ(extractArchiveEntryToMemory(r, index, nullptr, 0), zipOk);
    }
    closeArchiveReader(r);
}
