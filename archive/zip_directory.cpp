// The reader's lower layer: byte sources, the end record, the central directory and entry data.
// Every offset taken from the archive is summed in 64 bits, so no value can wrap past a check.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "archive/zip_reader.h"

namespace {

// The end record lies within its own 22 bytes plus a comment of at most 65,535 bytes.
constexpr int64_t endSearchSpan = 65535 + 22;
// A step of 1024 bytes plus 4 that overlap the window read before, so a signature lying across two
// windows is still found whole.
constexpr uint32_t endSearchBuffer = 1028;

// Reads the fields in the order listed, each 1, 2 or 4 bytes wide. False means a failed read;
// bytes missing at the end of the source read as 0 and still give true, so a caller for whom that
// matters has to check the size or a signature itself.
bool readFields(ZipByteSource* s, std::initializer_list<std::pair<uint32_t*, int>> fields) {
    for (auto [value, size] : fields) {
        int r = size == 1 ? readByte(s, value) : size == 2 ? readU16(s, value) : readU32(s, value);
        if (r) return false;
    }
    return true;
}

bool readExact(ZipByteSource* s, void* buffer, uint32_t n) {
    return n == 0 || byteSourceRead(s, buffer, 1, n) == n;
}

// A seek beyond the end succeeds, so a skip over missing bytes shows up only at the next read.
bool skip(ZipByteSource* s, uint32_t n) { return n == 0 || byteSourceSeek(s, n, 1) == 0; }

constexpr uint32_t placeholder32 = 0xFFFFFFFFu;
constexpr uint16_t zip64ExtraTag = 0x0001;

// The data of the Zip64 block in an extra field, or none (a block cut by the field's end is none).
bool findZip64Block(const std::vector<uint8_t>& extra, uint32_t* at, uint32_t* size) {
    // Steps from block to block: 2 bytes of tag, 2 of length, then the data. A 20-byte field with
    // tag 1 and length 16 gives at 4 and size 16. A rest of fewer than 4 bytes can't hold a block
    // header and ends the search.
    for (uint64_t pos = 0; pos + 4 <= extra.size();) {
        const uint32_t tag = getU16(extra.data() + pos), length = getU16(extra.data() + pos + 2);
        if (pos + 4 + length > extra.size()) return false;
        if (tag == zip64ExtraTag) {
            *at = uint32_t(pos + 4);
            *size = length;
            return true;
        }
        pos += 4 + length;
    }
    return false;
}

// Replaces each field that holds all ones by the next 8 bytes of the Zip64 block, in the order
// given. A local header's block holds both sizes whenever either is a placeholder. False when
// a placeholder finds no value.
bool resolveZip64(const std::vector<uint8_t>& extra, std::initializer_list<uint64_t*> fields, bool local) {
    bool any = false;
    // Without a placeholder the extra field isn't looked at, so callers may pass an empty one in
    // that case.
    for (uint64_t* f : fields) any = any || *f == placeholder32;
    if (!any) return true;
    uint32_t at = 0, size = 0;
    if (!findZip64Block(extra, &at, &size)) return false;
    // With only the compressed size a placeholder, a 16-byte local block still starts with the
    // uncompressed size. Taking both values in turn keeps the second one from being filled with
    // the first.
    const bool both = local && size >= 16;
    for (uint64_t* f : fields) {
        if (*f != placeholder32 && !both) continue;
        // Fields resolved before this point keep their new values, so after false the caller can't
        // rely on any of them.
        if (size < 8) return false;
        uint64_t v = 0;
        for (int i = 0; i < 8; i++) v |= uint64_t(extra[at + i]) << (8 * i);
        *f = v;
        at += 8;
        size -= 8;
    }
    return true;
}

// The position counts from the start of the source, with the bytes before the archive already
// added. The source is left behind the extra field, so a caller that was reading elsewhere must
// seek back.
bool readExtraAt(ZipByteSource* s, uint64_t position, uint32_t length, std::vector<uint8_t>& extra) {
    extra.resize(length);
    return byteSourceSeek(s, int64_t(position), 0) == 0 && readExact(s, extra.data(), length);
}

}  // namespace

// All ones counts as unusable even when it came from a Zip64 block. What passes fits in 32 bits,
// which lets beginEntryRead narrow both sizes without loss.
bool centralSizesUsable(const ZipCentralInfo& info) {
    return !info.zip64Missing && info.compressedSize < placeholder32 && info.uncompressedSize < placeholder32;
}

// What target points to depends on kind: an int descriptor, a zero-terminated char16_t path, or a
// memory block of length bytes. The block isn't copied, so it must outlive the source. The length
// is used for memory only. On failure the result is null and the reason goes to *result, if given.
ZipByteSource* openByteSource(const void* target, uint32_t length, int32_t kind, ZipResult* result) {
    auto set = [&](ZipResult r) {
        if (result) *result = r;
    };
    auto* s = new (std::nothrow) ZipByteSource;
    if (!s) {
        set(zipDataError);
        return nullptr;
    }
    switch (kind) {
    case zipSourceKindHandle:
    case zipSourceKindFile: {
        int fd;
        if (!target) {
            delete s;
            set(zipBadArgument);
            return nullptr;
        }
        if (kind == zipSourceKindHandle) {
            fd = *static_cast<const int*>(target);
        } else {
            const auto* name = static_cast<const char16_t*>(target);
            std::string path = wideToUtf8(name, wideLength(name));
            // An open broken off by a signal is tried again; any other failure ends the loop.
            do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            while (fd < 0 && errno == EINTR);
            if (fd < 0) {
                delete s;
                set(zipFileError);
                return nullptr;
            }
            // Only a descriptor opened here is closed with the source; one passed in by the caller
            // stays open.
            s->ownsHandle = true;
        }
        s->isFile = true;
        s->fd = fd;
        // The current position becomes the origin for the reader. A descriptor handed over at byte
        // 100 reports position 0 there, and a seek to 10 goes to byte 110. A descriptor that can't
        // seek gets origin 0.
        off_t pos = ::lseek(fd, 0, SEEK_CUR);
        s->seekable = pos >= 0;
        s->baseOffset = pos >= 0 ? uint64_t(pos) : 0;
        break;
    }
    case zipSourceKindMemory:
        // A null block is accepted when its length is 0 and acts as an empty source.
        if (!target && length) {
            delete s;
            set(zipBadArgument);
            return nullptr;
        }
        s->block = static_cast<const uint8_t*>(target);
        s->blockLength = length;
        s->seekable = true;
        break;
    default:
        delete s;
        set(zipBadArgument);
        return nullptr;
    }
    set(zipOk);
    return s;
}

int closeByteSource(ZipByteSource* source) {
    if (!source) return zipIoError;
    if (source->ownsHandle && source->fd >= 0) ::close(source->fd);
    delete source;
    return 0;
}

// Relative to baseOffset for a file. A file that can't seek, or whose position can't be had,
// reports 0, so 0 alone doesn't prove that the source is at its start.
int64_t byteSourceTell(const ZipByteSource* source) {
    if (!source->isFile) return int64_t(source->position);
    if (!source->seekable) return 0;
    off_t pos = ::lseek(source->fd, 0, SEEK_CUR);
    return pos < 0 ? 0 : int64_t(pos) - int64_t(source->baseOffset);
}

// Returns 0 on success and another value on failure. For a file only origin 0 counts from
// baseOffset; origins 1 and 2 go by the descriptor's own position and end.
int byteSourceSeek(ZipByteSource* source, int64_t offset, int origin) {
    if (source->isFile) {
        if (!source->seekable) return 29;
        off_t r;
        switch (origin) {
        case 0: r = ::lseek(source->fd, off_t(int64_t(source->baseOffset) + offset), SEEK_SET); break;
        case 1: r = ::lseek(source->fd, off_t(offset), SEEK_CUR); break;
        case 2: r = ::lseek(source->fd, off_t(offset), SEEK_END); break;
        default: return 19;
        }
        return r < 0 ? zipIoError : 0;
    }
    int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(source->position)
                 : origin == 2 ? int64_t(source->blockLength) : -1;
    // The three known origins give a base of 0 or more, so a negative one can only mean an unknown
    // origin.
    if (base < 0) return 19;
    int64_t pos = base + offset;
    // Positions before the block are refused, but one past its end is kept, as lseek does for
    // files; the next read then finds nothing.
    if (pos < 0) return zipIoError;
    source->position = uint64_t(pos);
    return 0;
}

// Returns the number of whole items read, so buffer needs room for itemSize times count bytes.
// With 10 bytes left and items of 4, the result is 2. A memory source then stands after 8 bytes,
// while a file has used up all 10.
uint32_t byteSourceRead(ZipByteSource* source, void* buffer, uint32_t itemSize, uint32_t count) {
    if (itemSize == 0 || count == 0) return 0;
    uint64_t want = uint64_t(itemSize) * count;
    if (source->isFile) {
        uint64_t done = 0;
        auto* out = static_cast<uint8_t*>(buffer);
        // One read may deliver less than was asked for, so the loop goes on until everything is
        // there, the data ends or an error occurs.
        while (done < want) {
            ssize_t r = ::read(source->fd, out + done, size_t(want - done));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                // A failure and the end of the data both give a short count; this flag lets
                // readLittleEndian tell them apart.
                source->readFailed = true;
                break;
            }
            if (r == 0) break;
            done += uint64_t(r);
        }
        return uint32_t(done / itemSize);
    }
    if (source->position >= source->blockLength) return 0;
    uint64_t left = source->blockLength - source->position;
    uint64_t items = std::min<uint64_t>(count, left / itemSize);
    std::memcpy(buffer, source->block + source->position, size_t(items * itemSize));
    source->position += items * itemSize;
    return uint32_t(items);
}

namespace {

int readLittleEndian(ZipByteSource* source, uint32_t* value, uint32_t size) {
    uint8_t b[4] = {};
    *value = 0;
    bool failedBefore = source->readFailed;
    uint32_t got = byteSourceRead(source, b, size, 1);
    if (got != 1) {
        if (source->isFile && source->readFailed && !failedBefore) return zipIoError;
        return 0;  // no more bytes: reads as 0
    }
    // Puts the value together byte by byte, lowest first, so the host's byte order plays no part:
    // 0x50 0x4B becomes 0x4B50.
    for (uint32_t i = 0; i < size; i++) *value |= uint32_t(b[i]) << (8 * i);
    return 0;
}

}  // namespace

int readByte(ZipByteSource* source, uint32_t* value) { return readLittleEndian(source, value, 1); }
int readU16(ZipByteSource* source, uint32_t* value) { return readLittleEndian(source, value, 2); }
int readU32(ZipByteSource* source, uint32_t* value) { return readLittleEndian(source, value, 4); }

// Folds only the ASCII letters, 'a' (97) to 'A' (65) and so on. Bytes from 0x80 up, such as those
// of UTF-8 letters, must match exactly. They are compared as unsigned, so the order doesn't depend
// on whether char is signed.
int compareNamesNoCase(const char* a, const char* b) {
    for (;; a++, b++) {
        int ca = uint8_t(*a), cb = uint8_t(*b);
        if (ca >= 'a' && ca <= 'z') ca -= 32;
        if (cb >= 'a' && cb <= 'z') cb -= 32;
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

// Mode 1 compares byte by byte; every other mode ignores ASCII case.
int compareNames(const char* a, const char* b, int mode) {
    return mode == 1 ? std::strcmp(a, b) : compareNamesNoCase(a, b);
}

// Searches backward from the end and returns the position of the signature nearest to it, or -1.
// Only the signature is checked here; openDirectory makes sure that a whole record follows it.
int64_t findEndRecord(ZipByteSource* source) {
    if (byteSourceSeek(source, 0, 2)) return -1;
    int64_t size = byteSourceTell(source);
    if (!source->isFile) size = int64_t(source->blockLength);
    int64_t covered = std::min(size, endSearchSpan);
    uint8_t buffer[endSearchBuffer];
    int64_t back = 4;
    while (back < covered) {
        // back is the window's distance from the end. In a large source it goes 1028, 2052, 3076
        // and so on, until covered cuts it off; a source of 22 bytes is read in a single window of
        // 22.
        back = std::min<int64_t>(back + 1024, covered);
        uint32_t length = uint32_t(std::min<int64_t>(back, endSearchBuffer));
        if (byteSourceSeek(source, size - back, 0)) return -1;
        if (byteSourceRead(source, buffer, length, 1) != 1) return -1;
        for (int64_t i = int64_t(length) - 4; i >= 0; i--) {
            if (buffer[i] == 0x50 && buffer[i + 1] == 0x4B && buffer[i + 2] == 0x05 && buffer[i + 3] == 0x06)
                return size - back + i;
        }
    }
    return -1;
}

namespace {

// The fields of an end record, as wide as its Zip64 form has them.
struct EndFields {
    uint64_t disk = 0, directoryDisk = 0, entriesHere = 0, entriesAll = 0, size = 0, offset = 0;
};

constexpr uint32_t zip64LocatorSignature = 0x07064B50;
constexpr uint32_t zip64EndSignature = 0x06064B50;
constexpr int64_t zip64LocatorSize = 20;
constexpr int64_t zip64EndSize = 56;

// Low half first. The value is set only when both reads succeed.
bool readU64(ZipByteSource* s, uint64_t* value) {
    uint32_t low, high;
    if (!readFields(s, {{&low, 4}, {&high, 4}})) return false;
    *value = uint64_t(low) | (uint64_t(high) << 32);
    return true;
}

// Looks for a Zip64 end record through the locator just before the end record at end. Gives
// its position, or -1 when there is none.
int64_t findZip64End(ZipByteSource* source, int64_t end, EndFields* fields) {
    // Room for the locator and the smallest record, 76 bytes in all, which also keeps the first
    // candidate below from being negative.
    if (end < zip64LocatorSize + zip64EndSize) return -1;
    uint32_t locator = 0, recordDisk = 0;
    uint64_t recordOffset = 0;
    if (byteSourceSeek(source, end - zip64LocatorSize, 0) || readU32(source, &locator) ||
        locator != zip64LocatorSignature || readU32(source, &recordDisk) || !readU64(source, &recordOffset))
        return -1;
    // The record sits right before the locator; with bytes in front of the archive the offset
    // the locator gives is off by their number, so it is only the second place to look.
    const int64_t candidates[] = {end - zip64LocatorSize - zip64EndSize,
                                  recordOffset <= uint64_t(end) ? int64_t(recordOffset) : -1};
    for (int64_t at : candidates) {
        uint32_t signature = 0, version = 0, needed = 0, disk = 0, directoryDisk = 0;
        uint64_t recordSize = 0;
        // The record's size field doesn't count its first 12 bytes, so a 56-byte record stores 44.
        // The record must also end exactly where the locator starts: with end at 1000 and the
        // record at 924, 924 + 12 + 44 gives 980, which is 1000 - 20. A longer record can't match
        // at the first place and is found only through the locator's offset.
        if (at < 0 || byteSourceSeek(source, at, 0) || readU32(source, &signature) ||
            signature != zip64EndSignature || !readU64(source, &recordSize) ||
            recordSize < uint64_t(zip64EndSize - 12) ||
            uint64_t(at) + 12 + recordSize != uint64_t(end - zip64LocatorSize))
            continue;
        // Filled apart from *fields, so a candidate that breaks off halfway leaves nothing behind
        // for the caller.
        EndFields f;
        if (!readFields(source, {{&version, 2}, {&needed, 2}, {&disk, 4}, {&directoryDisk, 4}}) ||
            !readU64(source, &f.entriesHere) || !readU64(source, &f.entriesAll) ||
            !readU64(source, &f.size) || !readU64(source, &f.offset))
            continue;
        f.disk = disk;
        f.directoryDisk = directoryDisk;
        *fields = f;
        return at;
    }
    return -1;
}

// Whether any two entries share bytes: each runs from its local header through its name, extra
// field and compressed data. Entries past the first header that can't be read are out of
// reach anyway, and a local header that isn't there counts without its extra field.
bool entriesOverlap(ZipDirectory* dir) {
    // The walk moves the directory's current entry and overwrites its info, so the caller has to
    // set the position anew afterwards.
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    ZipByteSource* s = dir->source;
    for (int r = firstDirectoryEntry(dir); r == 0; r = nextDirectoryEntry(dir)) {
        const ZipCentralInfo& c = dir->info;
        if (!centralSizesUsable(c) || dir->localHeaderOffset > placeholder32) continue;  // never read
        const uint64_t start = dir->localHeaderOffset;
        uint32_t signature = 0, localExtra = 0;
        // After the 4 signature bytes, 24 more lead to offset 28 of the local header, where the
        // length of its extra field stands. That length is read here because it may differ from
        // the one in the central directory.
        if (byteSourceSeek(s, int64_t(start + dir->bytesBefore), 0) == 0 && readU32(s, &signature) == 0 &&
            signature == zipLocalSignature && byteSourceSeek(s, 24, 1) == 0)
            readU16(s, &localExtra);
        else
            localExtra = 0;
        // With a 30-byte header, a 5-byte name, no extra field and 100 bytes of data, an entry at
        // 0 runs up to 135. The next one may start at 135 but not at 134.
        spans.emplace_back(start, start + zipLocalHeaderSize + c.nameLength + localExtra + c.compressedSize);
    }
    // Once sorted by start, neighbours are enough: a span that reaches into any later one also
    // reaches into the one right after it. Two directory entries that share a local header count
    // as overlapping too.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); i++)
        if (spans[i - 1].second > spans[i].first) return true;
    return false;
}

}  // namespace

// Takes over the source in every case: a failure closes it, and a success leaves it to the
// directory, whose closeDirectory closes it. The caller must not use or close it afterwards.
ZipDirectory* openDirectory(ZipByteSource* source, int* error) {
    auto fail = [&](int code) -> ZipDirectory* {
        if (error) *error = code;
        closeByteSource(source);
        return nullptr;
    };
    if (!source) return fail(zipBadParameter);
    int64_t end = findEndRecord(source);
    if (end < 0) return fail(zipIoError);
    // A record cut short would read its missing fields as 0, and pass for an empty archive.
    if (byteSourceSeek(source, 0, 2)) return fail(zipIoError);
    const int64_t sourceSize = source->isFile ? byteSourceTell(source) : int64_t(source->blockLength);
    if (end + int64_t(zipEndRecordSize) > sourceSize) return fail(zipBadArchive);
    if (byteSourceSeek(source, end, 0)) return fail(zipIoError);
    uint32_t signature, disk, directoryDisk, entriesHere, entriesAll, size, offset, comment;
    if (!readFields(source, {{&signature, 4}, {&disk, 2}, {&directoryDisk, 2}, {&entriesHere, 2},
                             {&entriesAll, 2}, {&size, 4}, {&offset, 4}, {&comment, 2}}))
        return fail(zipIoError);
    EndFields f{disk, directoryDisk, entriesHere, entriesAll, size, offset};
    // Positions found so far count from baseOffset. This one counts from the true start of the
    // source, as all positions do once baseOffset is cleared below.
    const uint64_t endAbsolute = source->baseOffset + uint64_t(end);
    // A Zip64 end record holds what the end record has no room for (marked by all ones); it
    // also comes with streamed archives. The directory ends before it, and it is no bytes in
    // front of the archive.
    uint64_t directoryEnd = endAbsolute;
    EndFields wide;
    const int64_t zip64 = findZip64End(source, end, &wide);
    if (zip64 >= 0) {
        // Only a field of all ones gives way to its Zip64 value; the others stand even if the
        // Zip64 record differs. An entry count of 0xFFFF is replaced, one of 12 is kept.
        auto pick = [](uint64_t& field, uint64_t zip64Value, uint64_t allOnes) {
            if (field == allOnes) field = zip64Value;
        };
        pick(f.disk, wide.disk, 0xFFFF);
        pick(f.directoryDisk, wide.directoryDisk, 0xFFFF);
        pick(f.entriesHere, wide.entriesHere, 0xFFFF);
        pick(f.entriesAll, wide.entriesAll, 0xFFFF);
        pick(f.size, wide.size, 0xFFFFFFFF);
        pick(f.offset, wide.offset, 0xFFFFFFFF);
        directoryEnd = source->baseOffset + uint64_t(zip64);
    }
    // Only archives on a single disk are read: both disk numbers must be 0, and all entries must
    // be on this disk.
    if (f.entriesHere != f.entriesAll || f.disk != 0 || f.directoryDisk != 0) return fail(zipBadArchive);
    // Entries are numbered in 32 bits and positions kept in 32 bits: a larger archive can't be read.
    if (f.entriesAll > uint64_t(INT32_MAX) || f.size > 0xFFFFFFFFu || f.offset > 0xFFFFFFFFu)
        return fail(zipBadArchive);
    // Without this check the subtraction for bytesBefore could go below zero and wrap.
    if (directoryEnd < f.offset + f.size) return fail(zipBadArchive);
    auto* dir = new (std::nothrow) ZipDirectory;
    if (!dir) return fail(zipOutOfMemory);
    dir->source = source;
    dir->entryCount = uint32_t(f.entriesAll);
    dir->commentLength = comment;
    // The directory must end at directoryEnd, so whatever offset and size don't account for lies
    // in front of the archive. With the end at 1712, an offset of 1000 and a size of 200, that is
    // 512 bytes. Each position the archive gives needs this number added before a seek.
    dir->bytesBefore = directoryEnd - f.offset - f.size;
    dir->endPosition = endAbsolute;
    dir->directorySize = uint32_t(f.size);
    dir->directoryOffset = uint32_t(f.offset);
    // bytesBefore already contains the old base, which would otherwise be added twice. This has to
    // come before entriesOverlap, the first to seek with bytesBefore.
    source->baseOffset = 0;
    if (entriesOverlap(dir)) {
        delete dir;
        return fail(zipBadArchive);
    }
    // Returns to the first entry after the overlap check has walked through the list. The result
    // is not passed on, so an empty archive still opens, only without a current entry.
    firstDirectoryEntry(dir);
    if (error) *error = 0;
    return dir;
}

int closeDirectory(ZipDirectory* dir) {
    if (!dir) return zipBadParameter;
    // The entry must end while the directory still exists. Its CRC result is dropped, so a caller
    // who wants it calls endEntryRead first.
    if (dir->stream) endEntryRead(dir);
    closeByteSource(dir->source);
    delete dir;
    return 0;
}

// Reads the central header at the directory's current position without moving that position. Every
// output is optional. The info and offset are written only once everything has been read, while
// the text buffers may already be partly filled when an error is returned.
int readCentralEntry(ZipDirectory* dir, ZipCentralInfo* info, uint64_t* localHeaderOffset,
                     char* name, uint32_t nameSize, uint8_t* extra, uint32_t extraSize,
                     char* comment, uint32_t commentSize) {
    if (!dir) return zipBadParameter;
    ZipByteSource* s = dir->source;
    const uint64_t header = dir->currentPosition + dir->bytesBefore;
    if (byteSourceSeek(s, int64_t(header), 0)) return zipIoError;
    uint32_t signature;
    if (readU32(s, &signature)) return zipIoError;
    if (signature != zipCentralSignature) return zipBadArchive;
    ZipCentralInfo i;
    uint32_t offset, compressed, uncompressed;
    if (!readFields(s, {{&i.versionMadeBy, 2}, {&i.versionNeeded, 2}, {&i.flags, 2}, {&i.method, 2},
                        {&i.dosStamp, 4}, {&i.crc32, 4}, {&compressed, 4},
                        {&uncompressed, 4}, {&i.nameLength, 2}, {&i.extraLength, 2},
                        {&i.commentLength, 2}, {&i.diskNumberStart, 2}, {&i.internalAttributes, 2},
                        {&i.externalAttributes, 4}, {&offset, 4}}))
        return zipIoError;
    i.dosFields = dosStampToFields(i.dosStamp);
    i.compressedSize = compressed;
    i.uncompressedSize = uncompressed;
    uint64_t wideOffset = offset;
    // The values stand in the extra field, behind the name, so reading them moves the source
    // ahead. The seek afterwards brings it back to the name for the steps below.
    if (compressed == placeholder32 || uncompressed == placeholder32 || offset == placeholder32) {
        std::vector<uint8_t> field;
        if (!readExtraAt(s, header + zipCentralHeaderSize + i.nameLength, i.extraLength, field))
            return zipIoError;
        // The order is that of the Zip64 block: uncompressed size, compressed size, offset. A
        // missing value is only noted, so the entry can still be listed; beginEntryRead then
        // refuses to read it.
        i.zip64Missing = !resolveZip64(field, {&i.uncompressedSize, &i.compressedSize, &wideOffset}, false);
        if (byteSourceSeek(s, int64_t(header + zipCentralHeaderSize), 0)) return zipIoError;
    }
    // The caller's buffers hold one byte more than the size they give, for the terminator.
    uint32_t nameLeft = i.nameLength;
    if (name) {
        uint32_t n = std::min(nameLeft, nameSize);
        if (!readExact(s, name, n)) return zipIoError;
        name[n] = 0;
        // The part of the name that didn't fit must be skipped to reach the extra field. A
        // 300-byte name with a nameSize of 255 leaves 45. The info still gives the full length,
        // which shows the caller that the name was cut.
        nameLeft -= n;
    }
    if (extra || comment) {
        if (!skip(s, nameLeft)) return zipIoError;
        uint32_t extraLeft = i.extraLength;
        if (extra) {
            uint32_t n = std::min(extraLeft, extraSize);
            if (!readExact(s, extra, n)) return zipIoError;
            extraLeft -= n;
        }
        if (comment) {
            if (!skip(s, extraLeft)) return zipIoError;
            uint32_t n = std::min(i.commentLength, commentSize);
            if (!readExact(s, comment, n)) return zipIoError;
            comment[n] = 0;
        }
    }
    if (info) *info = i;
    if (localHeaderOffset) *localHeaderOffset = wideOffset;
    return 0;
}

int readCurrentEntryInfo(ZipDirectory* dir, ZipCentralInfo* info, char* name, uint32_t nameSize,
                         uint8_t* extra, uint32_t extraSize, char* comment, uint32_t commentSize) {
    return readCentralEntry(dir, info, nullptr, name, nameSize, extra, extraSize, comment, commentSize);
}

namespace {

// Loads the entry at currentPosition into the directory. After a failure the info still describes
// an earlier entry, and currentValid is what keeps it from being used.
int readCurrentHeader(ZipDirectory* dir) {
    int r = readCentralEntry(dir, &dir->info, &dir->localHeaderOffset, nullptr, 0, nullptr, 0,
                             nullptr, 0);
    dir->currentValid = r == 0;
    return r;
}

}  // namespace

int firstDirectoryEntry(ZipDirectory* dir) {
    if (!dir) return zipBadParameter;
    dir->currentEntry = 0;
    dir->currentPosition = dir->directoryOffset;
    if (dir->entryCount == 0) {
        dir->currentValid = false;
        return zipEndOfList;
    }
    return readCurrentHeader(dir);
}

int nextDirectoryEntry(ZipDirectory* dir) {
    if (!dir) return zipBadParameter;
    // At the last entry the position stays where it is, so that entry remains current after
    // zipEndOfList. The next position is worked out from the lengths in info, which must therefore
    // belong to a valid current entry.
    if (!dir->currentValid || dir->currentEntry + 1 >= dir->entryCount) return zipEndOfList;
    dir->currentPosition += uint64_t(zipCentralHeaderSize) + dir->info.nameLength +
                            dir->info.extraLength + dir->info.commentLength;
    dir->currentEntry++;
    return readCurrentHeader(dir);
}

int findDirectoryEntry(ZipDirectory* dir, const char* name, int mode) {
    if (!dir || !name) return zipBadParameter;
    // Any name the writer takes can be found.
    const size_t length = std::strlen(name);
    if (length > zipMaxNameBytes) return zipBadParameter;
    // A search needs a valid current entry to return to; without one the name counts as not found.
    if (!dir->currentValid) return zipEndOfList;
    // A match leaves the directory at the entry found, the first one if names repeat. Otherwise
    // the earlier entry is restored and its header read again, since the search has overwritten
    // the info.
    const uint32_t savedEntry = dir->currentEntry;
    const uint64_t savedPosition = dir->currentPosition;
    char stored[zipMaxNameBytes + 1];
    int r = firstDirectoryEntry(dir);
    while (r == 0) {
        // Comparing lengths as well rules out stored names with a zero byte inside: "a", zero, "b"
        // would compare equal to "a", but its length is 3, not 1.
        if (readCurrentEntryInfo(dir, nullptr, stored, zipMaxNameBytes, nullptr, 0, nullptr, 0) == 0 &&
            dir->info.nameLength == length && compareNames(stored, name, mode) == 0)
            return 0;
        r = nextDirectoryEntry(dir);
    }
    dir->currentEntry = savedEntry;
    dir->currentPosition = savedPosition;
    readCurrentHeader(dir);
    return zipEndOfList;
}

// Compares the local header of the current entry with its central one and returns 0 only if they
// agree. The offset it hands out doesn't include bytesBefore, so the caller adds that before
// seeking.
int checkLocalHeader(ZipDirectory* dir, uint32_t* nameExtraLength, uint64_t* extraOffset,
                     uint32_t* extraLength) {
    if (!dir) return zipBadParameter;
    ZipByteSource* s = dir->source;
    const uint64_t header = dir->localHeaderOffset + dir->bytesBefore;
    if (byteSourceSeek(s, int64_t(header), 0)) return zipIoError;
    uint32_t signature, version, flags, method, stamp, crc, compressed, uncompressed, nameLength, extra;
    if (readU32(s, &signature)) return zipIoError;
    if (signature != zipLocalSignature) return zipBadArchive;
    if (!readFields(s, {{&version, 2}, {&flags, 2}, {&method, 2}}))
        return zipIoError;
    // Only stored (0) and deflated (8) entries can be read, and both headers must name the same
    // method.
    if (method != dir->info.method || (method != 0 && method != 8)) return zipBadArchive;
    if (!readFields(s, {{&stamp, 4}, {&crc, 4}, {&compressed, 4}, {&uncompressed, 4}, {&nameLength, 2},
                        {&extra, 2}}))
        return zipIoError;
    if (nameLength != dir->info.nameLength) return zipBadArchive;
    // Readers that go by the local header would find another entry under the same place.
    if (nameLength > 0) {
        std::vector<char> local(nameLength), central(nameLength);
        // The local name follows the header fields just read, so it needs no seek; the central one
        // does. The source then stands in the directory, which is why the extra field below is
        // read by position.
        if (!readExact(s, local.data(), nameLength) ||
            byteSourceSeek(s, int64_t(dir->currentPosition + dir->bytesBefore + zipCentralHeaderSize), 0) ||
            !readExact(s, central.data(), nameLength))
            return zipIoError;
        if (local != central) return zipBadArchive;
    }
    // With a data descriptor the local sizes may be anything; otherwise they, or the Zip64
    // field they point to, must agree with the central ones.
    if (!(flags & 8)) {
        uint64_t localCompressed = compressed, localUncompressed = uncompressed;
        std::vector<uint8_t> field;
        // If neither size is a placeholder, the field stays empty and resolveZip64 leaves both
        // sizes alone.
        if ((compressed == placeholder32 || uncompressed == placeholder32) &&
            !readExtraAt(s, header + zipLocalHeaderSize + nameLength, extra, field))
            return zipIoError;
        if (!resolveZip64(field, {&localUncompressed, &localCompressed}, true) || crc != dir->info.crc32 ||
            localCompressed != dir->info.compressedSize || localUncompressed != dir->info.uncompressedSize)
            return zipBadArchive;
    }
    if (nameExtraLength) *nameExtraLength = nameLength + extra;
    if (extraOffset) *extraOffset = dir->localHeaderOffset + zipLocalHeaderSize + nameLength;
    if (extraLength) *extraLength = extra;
    return 0;
}

int beginEntryRead(ZipDirectory* dir, const char* password) {
    if (!dir || !dir->currentValid) return zipBadParameter;
    // Only one entry is open at a time; starting another drops the CRC result of the one before.
    if (dir->stream) endEntryRead(dir);
    uint32_t nameExtra;
    // Sizes that fit no 32-bit count, and archives beyond 32-bit positions, can't be read.
    if (!centralSizesUsable(dir->info) || dir->localHeaderOffset > placeholder32) return zipBadArchive;
    if (checkLocalHeader(dir, &nameExtra, nullptr, nullptr) != 0) return zipBadArchive;
    auto* st = new (std::nothrow) ZipEntryStream;
    if (!st) return zipOutOfMemory;
    st->input.resize(zipInputBufferSize);
    // The negative window size tells zlib to expect raw deflate data, without its own header and
    // checksum. A failed setup isn't reported here but by the first readEntryData that needs the
    // inflater.
    if (dir->info.method == 8)
        st->inflaterReady = inflateInit2(&st->inflater, -MAX_WBITS) == Z_OK;
    st->compressedLeft = uint32_t(dir->info.compressedSize);
    st->uncompressedLeft = uint32_t(dir->info.uncompressedSize);
    st->expectedCrc = dir->info.crc32;
    st->source = dir->source;
    st->method = dir->info.method;
    st->bytesBefore = dir->bytesBefore;
    st->encrypted = dir->info.flags & 1;
    // The encryption header is part of the compressed size, so it is read like data and then
    // passed over.
    st->headerToSkip = st->encrypted ? uint32_t(zipEncryptionHeaderSize) : 0;
    // With a data descriptor (flag 8) the CRC isn't known when the header is written, so the high
    // byte of the DOS time takes its place: a stamp whose low half is 0x6C20 gives 0x6C. Otherwise
    // it is the top byte of the CRC, 0xA1 for 0xA1B2C3D4.
    st->checkByte = (dir->info.flags & 8) ? uint8_t((dir->info.dosStamp & 0xFFFF) >> 8)
                                          : uint8_t(dir->info.crc32 >> 24);
    initCipherKeys(st->keys, password);
    st->sourcePosition = dir->localHeaderOffset + zipLocalHeaderSize + nameExtra;
    dir->stream = st;
    return 0;
}

// Returns the number of bytes written or an error code. The count falls below length when the
// entry ends or its input runs out; ended is set only in the first case.
int32_t readEntryData(ZipDirectory* dir, uint8_t* buffer, uint32_t length, bool* ended) {
    if (ended) *ended = false;
    if (!dir || !dir->stream) return zipBadParameter;
    ZipEntryStream* st = dir->stream;
    if (st->input.empty()) return zipEndOfList;
    auto finish = [&](uint32_t count) {
        if (ended) *ended = true;
        return int32_t(count);
    };
    // An empty entry has ended even for an empty buffer.
    if (st->uncompressedLeft == 0) return finish(0);
    if (length == 0) return 0;
    if (length > INT32_MAX) length = INT32_MAX;
    // Never more than the entry's recorded size, so extra output in the compressed data can't get
    // into the buffer.
    const uint32_t room = std::min(length, st->uncompressedLeft);
    uint32_t count = 0;
    while (count < room) {
        if (st->inputPosition == st->inputFill && st->compressedLeft > 0) {
            uint32_t want = std::min(zipInputBufferSize, st->compressedLeft);
            // The source is shared with the directory functions, which may have moved it since the
            // last call. The stream therefore keeps its own position and seeks before each refill.
            if (byteSourceSeek(st->source, int64_t(st->sourcePosition + st->bytesBefore), 0))
                return zipIoError;
            // Bytes that aren't there are an error, never stale buffer contents.
            if (byteSourceRead(st->source, st->input.data(), 1, want) != want) return zipIoError;
            // The whole refill is deciphered at once and in order, encryption header included,
            // because the keys depend on every byte before.
            if (st->encrypted)
                for (uint32_t i = 0; i < want; i++) st->input[i] = decipherByte(st->keys, st->input[i]);
            st->sourcePosition += want;
            st->compressedLeft -= want;
            st->inputPosition = 0;
            st->inputFill = want;
        }
        // The header's state is kept in the stream, so it may be spread over several refills. Only
        // its last byte is compared, which has to wait until the other bytes have been deciphered.
        while (st->headerToSkip > 0 && st->inputPosition < st->inputFill) {
            st->lastHeaderByte = st->input[st->inputPosition++];
            if (--st->headerToSkip == 0 && st->lastHeaderByte != st->checkByte) return zipWrongPassword;
        }
        const uint32_t available = st->inputFill - st->inputPosition;
        const bool inputDone = available == 0 && st->compressedLeft == 0;
        // The header isn't complete yet: either refill and go on, or stop because the entry has no
        // more input.
        if (st->headerToSkip > 0) {
            if (inputDone) break;
            continue;
        }
        if (st->method == 8) {
            if (!st->inflaterReady) return Z_STREAM_ERROR;
            z_stream& z = st->inflater;
            // Set anew on each pass, since a refill starts the input over and each call brings its
            // own output buffer.
            z.next_in = st->input.data() + st->inputPosition;
            z.avail_in = available;
            z.next_out = buffer + count;
            z.avail_out = room - count;
            int r = inflate(&z, Z_SYNC_FLUSH);
            uint32_t consumed = available - z.avail_in;
            uint32_t produced = (room - count) - z.avail_out;
            st->inputPosition += consumed;
            // The CRC covers the uncompressed bytes, added piece by piece as they come out.
            if (produced) st->crc = uint32_t(crc32(st->crc, buffer + count, produced));
            st->uncompressedLeft -= produced;
            count += produced;
            if (r == Z_STREAM_END || st->uncompressedLeft == 0) return finish(count);
            if (r == Z_NEED_DICT) return Z_DATA_ERROR;
            // Z_BUF_ERROR only says that inflate could make no progress this time, so it isn't
            // fatal yet; the check below decides.
            if (r != Z_OK && r != Z_BUF_ERROR) return r;
            // Without this exit a pass that neither takes nor gives bytes would repeat forever.
            // With all input used up the short count is returned, otherwise an error.
            if (consumed == 0 && produced == 0) {
                if (st->inputPosition == st->inputFill && st->compressedLeft == 0) break;
                return Z_BUF_ERROR;
            }
        } else {
            uint32_t n = std::min(room - count, available);
            if (n) {
                std::memcpy(buffer + count, st->input.data() + st->inputPosition, n);
                st->crc = uint32_t(crc32(st->crc, buffer + count, n));
            }
            st->inputPosition += n;
            st->uncompressedLeft -= n;
            count += n;
            if (st->uncompressedLeft == 0) return finish(count);
            // inputDone was worked out before the copy, so a true value means that this pass had
            // nothing to copy and no later one will.
            if (inputDone) break;
        }
    }
    return int32_t(count);
}

int endEntryRead(ZipDirectory* dir) {
    if (!dir || !dir->stream) return zipBadParameter;
    ZipEntryStream* st = dir->stream;
    // The CRC is compared only after the whole entry has been read. Closing it halfway returns 0,
    // as the sum of a part says nothing about the rest.
    int r = st->uncompressedLeft == 0 && st->crc != st->expectedCrc ? zipCrcMismatch : 0;
    // Only an inflater that was set up may be ended; stored entries never have one.
    if (st->inflaterReady) inflateEnd(&st->inflater);
    delete st;
    dir->stream = nullptr;
    return r;
}
