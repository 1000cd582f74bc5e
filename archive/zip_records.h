// Zip records, the "UT" extended time stamp, time conversions and the result codes
// shared by the archive writer and reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Result of every archive call; 0 is success.
enum ZipResult : uint32_t {
    zipOk = 0,
    zipFileError = 0x200,            // a file can't be created, opened or described; no directory
    zipMappingError = 0x300,         // the archive memory can't be made
    zipWriteError = 0x400,           // a record or block couldn't be written whole
    zipNotFound = 0x500,             // no entry of that name
    zipMoreData = 0x600,             // the buffer was filled before the entry ended
    zipLocalHeaderMismatch = 0x700,  // local header differs from its central header
    zipExtraFieldError = 0x800,      // local extra field can't be read
    zipBadPassword = 0x1000,
    zipBadArgument = 0x10000,
    zipNotInMemory = 0x20000,
    zipMemoryFull = 0x30000,
    zipFailedBefore = 0x40000,
    zipAlreadyEnded = 0x50000,
    zipSizeMismatch = 0x60000,
    zipWrongHandleKind = 0x80000,
    zipInUse = 0x1000000,
    zipSeekError = 0x2000000,
    zipCrcError = 0x3000000,         // the entry inflated, but its CRC-32 is wrong
    zipDescriptorError = 0x4000000,
    zipDataError = 0x5000000,
    zipTooLarge = 0x6000000,         // beyond 32-bit sizes and offsets or 65,535 entries (no Zip64
                                     // on write; on read, an entry too large to describe)
};

class ZipWriter;
class ZipReader;

// What the archive calls hand out: kind 1 reader, 2 writer.
struct ZipHandle {
    int32_t kind;
    void* object;
};

constexpr int32_t zipReaderHandleKind = 1;
constexpr int32_t zipWriterHandleKind = 2;

// Calendar time with the fields of the platform's system time (month 1-12).
struct ZipCalendarTime {
    int32_t year = 1980;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t milliseconds = 0;
};

// The calendar fields as the reader describes them (month 0-11).
struct ZipDosFields {
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t day;
    int32_t month;
    int32_t year;
};

// Time source of the archive. The default reads the C library's clock and zone; tests
// install a fixed clock so archives come out the same every run.
struct ZipTimeSource {
    // The clock in unix seconds. A moment is taken from it once and its wall time worked
    // out from that: wall time alone is ambiguous in the hour repeated when clocks go back.
    int64_t (*now)();
    // The local wall time at a unix second.
    ZipCalendarTime (*localAt)(int64_t unixSeconds);
    // Turns a file time holding local wall time into one holding UTC, and back.
    uint64_t (*localToUtc)(uint64_t localFileTime);
    uint64_t (*utcToLocal)(uint64_t utcFileTime);
};
void setZipTimeSource(const ZipTimeSource& source);
// The C library's source, which a test may take parts of.
const ZipTimeSource& libcZipTimeSource();
void resetZipTimeSource();
const ZipTimeSource& zipTimeSource();

// 100-nanosecond ticks between 1601-01-01 and 1970-01-01.
constexpr uint64_t zipUnixEpochFileTime = 116444736000000000ull;

uint64_t systemTimeToFileTime(const ZipCalendarTime& t);
ZipCalendarTime fileTimeToSystemTime(uint64_t fileTime);
uint64_t fileTimeToUnix(uint64_t fileTime);
uint64_t unixToFileTime(uint32_t unixSeconds);
// Date in the upper 16 bits, time in the lower.
uint32_t fileTimeToDosStamp(uint64_t fileTime);
ZipDosFields dosStampToFields(uint32_t dosStamp);
uint64_t dosStampToFileTime(uint32_t dosStamp);

// Sizes of the records as the writer emits them.
constexpr uint32_t zipLocalHeaderSize = 30;
constexpr uint32_t zipCentralHeaderSize = 46;
constexpr uint32_t zipEndRecordSize = 22;
constexpr uint32_t zipDataDescriptorSize = 16;
constexpr uint32_t zipLocalExtraSize = 17;
constexpr uint32_t zipCentralExtraSize = 9;

constexpr uint32_t zipLocalSignature = 0x04034B50;
constexpr uint32_t zipCentralSignature = 0x02014B50;
constexpr uint32_t zipEndSignature = 0x06054B50;
constexpr uint32_t zipDescriptorSignature = 0x08074B50;
constexpr uint16_t zipTimeStampTag = 0x5455;  // "UT"

constexpr uint32_t zipMaxNameBytes = 259;  // plus a terminator: 260

// Without Zip64 the end record counts entries in 16 bits, and 0xFFFFFFFF in a size or offset
// means "look in the Zip64 field": the largest entry and archive are one byte short of 4 GiB.
constexpr uint32_t zipMaxEntries = 0xFFFF;
constexpr uint64_t zipMaxEntrySize = 0xFFFFFFFEu;
constexpr uint64_t zipMaxArchiveSize = 0xFFFFFFFFu;  // sink start offset included

constexpr uint16_t zipUtf8NameFlag = 0x800;

// One entry as the writer keeps it until the central directory is written.
struct ZipEntryRecord {
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t centralFlags = 0;
    uint16_t method = 0;
    uint32_t dosStamp = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t nameLength = 0;
    uint32_t localExtraLength = 0;
    uint32_t centralExtraLength = 0;
    uint32_t commentLength = 0;
    uint16_t diskNumberStart = 0;
    uint16_t internalAttributes = 0;
    uint16_t localFlags = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;
    uint8_t localExtra[zipLocalExtraSize] = {};
    uint8_t centralExtra[zipCentralExtraSize] = {};
    char name[zipMaxNameBytes + 1] = {};
};

// Record serialisers: each fills out (which must be large enough) and returns its length.
size_t buildLocalHeader(const ZipEntryRecord& r, uint8_t* out);
size_t buildCentralHeader(const ZipEntryRecord& r, uint8_t* out);
size_t buildDataDescriptor(const ZipEntryRecord& r, uint8_t* out);
size_t buildEndRecord(uint16_t entries, uint32_t directorySize, uint32_t directoryOffset,
                      uint8_t* out);
void buildTimeStampExtras(uint64_t modified, uint64_t accessed, uint64_t created,
                          uint8_t local[zipLocalExtraSize], uint8_t central[zipCentralExtraSize]);

inline void putU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void putU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline uint16_t getU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t getU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Names: the interface takes UTF-16 ("wide") strings and stores UTF-8.
size_t wideLength(const char16_t* s);
// Malformed sequences become U+FFFD.
std::string wideToUtf8(const char16_t* s, size_t length);
std::u16string utf8ToWide(const char* s, size_t length);
