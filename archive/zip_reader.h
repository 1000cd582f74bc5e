// Zip archive reader: a C-style lower layer over a byte source (file descriptor or memory),
// and the ZipReader object behind the handle interface. Deflate entries are inflated with zlib.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <zlib.h>

#include "archive/zip_crypt.h"
#include "archive/zip_records.h"

// ---- Lower layer ------------------------------------------------------------------------------

// Results of the lower layer; negative zlib codes pass through unchanged.
constexpr int zipIoError = -1;
constexpr int zipEndOfList = -100;
constexpr int zipBadParameter = -102;
constexpr int zipBadArchive = -103;
constexpr int zipOutOfMemory = -104;
constexpr int zipCrcMismatch = -105;
constexpr int zipWrongPassword = -106;

// Byte source kinds (also the reader's target kinds).
constexpr int32_t zipSourceKindHandle = 1;  // target points to an int file descriptor
constexpr int32_t zipSourceKindFile = 2;    // target is a UTF-16 file name
constexpr int32_t zipSourceKindMemory = 3;  // target is a block of length bytes

constexpr uint32_t zipInputBufferSize = 16384;

struct ZipByteSource {
    bool isFile = false;
    bool seekable = false;
    int fd = -1;
    bool readFailed = false;
    uint64_t baseOffset = 0;
    bool ownsHandle = false;
    const uint8_t* block = nullptr;
    uint64_t blockLength = 0;
    uint64_t position = 0;
};

ZipByteSource* openByteSource(const void* target, uint32_t length, int32_t kind, ZipResult* result);
int closeByteSource(ZipByteSource* source);
int64_t byteSourceTell(const ZipByteSource* source);
// origin 0 start, 1 current, 2 end; returns 0 on success.
int byteSourceSeek(ZipByteSource* source, int64_t offset, int origin);
uint32_t byteSourceRead(ZipByteSource* source, void* buffer, uint32_t itemSize, uint32_t count);
// 0 with the value (0 when no byte was left), or -1 when the source failed.
int readByte(ZipByteSource* source, uint32_t* value);
int readU16(ZipByteSource* source, uint32_t* value);
int readU32(ZipByteSource* source, uint32_t* value);
// mode 1 exact bytes, otherwise ASCII case-insensitive; <0, 0, >0 like strcmp.
int compareNames(const char* a, const char* b, int mode);
int compareNamesNoCase(const char* a, const char* b);

struct ZipCentralInfo {
    uint32_t versionMadeBy = 0;
    uint32_t versionNeeded = 0;
    uint32_t flags = 0;
    uint32_t method = 0;
    uint32_t dosStamp = 0;
    uint32_t crc32 = 0;
    // Sizes and offset as wide as a Zip64 extra field may give them.
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint32_t nameLength = 0;
    uint32_t extraLength = 0;
    uint32_t commentLength = 0;
    uint32_t diskNumberStart = 0;
    uint32_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    ZipDosFields dosFields{};
    // A size or the offset holds all ones and no Zip64 extra field gives its value.
    bool zip64Missing = false;
};

// Entries the reader can describe and extract: sizes that fit the 32-bit description, and
// none of them a placeholder.
bool centralSizesUsable(const ZipCentralInfo& info);

struct ZipEntryStream {
    std::vector<uint8_t> input;
    uint32_t inputPosition = 0;  // next unread byte of input
    uint32_t inputFill = 0;
    z_stream inflater{};
    bool inflaterReady = false;
    uint64_t sourcePosition = 0;
    uint32_t crc = 0;
    uint32_t expectedCrc = 0;
    uint32_t compressedLeft = 0;
    uint32_t uncompressedLeft = 0;
    ZipByteSource* source = nullptr;
    uint32_t method = 0;
    uint64_t bytesBefore = 0;
    bool encrypted = false;
    ZipCipherKeys keys{};
    uint32_t headerToSkip = 0;
    uint8_t checkByte = 0;
    uint8_t lastHeaderByte = 0;
};

struct ZipDirectory {
    ZipByteSource* source = nullptr;
    uint32_t entryCount = 0;
    uint32_t commentLength = 0;
    uint64_t bytesBefore = 0;
    uint32_t currentEntry = 0;
    uint64_t currentPosition = 0;
    bool currentValid = false;
    uint64_t endPosition = 0;
    uint32_t directorySize = 0;
    uint32_t directoryOffset = 0;
    ZipCentralInfo info;
    uint64_t localHeaderOffset = 0;
    ZipEntryStream* stream = nullptr;
};

int64_t findEndRecord(ZipByteSource* source);
// Takes the source; closes it when no directory can be made (*error, if given, says why).
// Entries whose local headers and data overlap make no directory: one stream read through
// many entries would expand far beyond the archive.
ZipDirectory* openDirectory(ZipByteSource* source, int* error = nullptr);
int closeDirectory(ZipDirectory* dir);
int firstDirectoryEntry(ZipDirectory* dir);
int nextDirectoryEntry(ZipDirectory* dir);
// Sizes and offset that hold all ones are taken from the header's Zip64 extra field.
int readCentralEntry(ZipDirectory* dir, ZipCentralInfo* info, uint64_t* localHeaderOffset,
                     char* name, uint32_t nameSize, uint8_t* extra, uint32_t extraSize,
                     char* comment, uint32_t commentSize);
int readCurrentEntryInfo(ZipDirectory* dir, ZipCentralInfo* info, char* name, uint32_t nameSize,
                         uint8_t* extra, uint32_t extraSize, char* comment, uint32_t commentSize);
int findDirectoryEntry(ZipDirectory* dir, const char* name, int mode);
int checkLocalHeader(ZipDirectory* dir, uint32_t* nameExtraLength, uint64_t* extraOffset,
                     uint32_t* extraLength);
int beginEntryRead(ZipDirectory* dir, const char* password);
// Bytes delivered (at most length), or a negative code; *ended is set once the entry is done.
int32_t readEntryData(ZipDirectory* dir, uint8_t* buffer, uint32_t length, bool* ended);
// 0, or zipCrcMismatch when the whole entry was delivered with a wrong CRC-32.
int endEntryRead(ZipDirectory* dir);

// ---- The reader object and its handle interface -----------------------------------------------

constexpr uint32_t zipMaxWideName = 260;

struct ZipEntryInfo {
    int32_t index = -1;
    char16_t name[zipMaxWideName] = {};
    uint32_t attributes = 0;  // 1 read-only, 2 hidden, 4 system, 0x10 folder, 0x20 archive
    uint64_t accessTime = 0;  // file times: 100 ns ticks since 1601
    uint64_t creationTime = 0;
    uint64_t modificationTime = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
};

extern ZipResult unzipLastResult;

ZipHandle* openArchiveReader(const void* target, uint32_t length, int32_t kind, const char* password);
ZipHandle* openMemoryArchive(const void* data, uint32_t length, const char* password);
ZipResult findArchiveEntry(ZipHandle* handle, const char16_t* name, bool ignoreCase, int32_t* index,
                           ZipEntryInfo* info);
// kind 1: target points to an int file descriptor; 2: a UTF-16 path; 3: a buffer of length bytes.
// Into memory an entry may come in pieces: zipMoreData until the last one. A find, description
// or other extraction in between ends the piecewise read, and the next piece asked for is then
// refused with zipDataError (a later call starts the entry again from its first byte).
// Into a file by name an entry arrives whole and checked or not at all: a failed extraction
// (zipCrcError among them) leaves no file of that name and an older one as it was. Into a
// descriptor what was written stays, and only the result tells whether it is the entry.
ZipResult extractArchiveEntry(ZipHandle* handle, int32_t index, void* target, uint32_t length,
                              int32_t kind);
ZipResult extractArchiveEntryToMemory(ZipHandle* handle, int32_t index, void* buffer, uint32_t length);
ZipResult closeArchiveReader(ZipHandle* handle);

// Cleans an entry name for use as a relative path: drops drive prefixes, leading separators and
// parent steps; false when a "." or ".." component remains.
bool cleanEntryName(std::u16string& name);

class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    void setPassword(const char* password);
    ZipResult open(const void* target, uint32_t length, int32_t kind);
    ZipResult find(const char16_t* name, bool ignoreCase, int32_t* index, ZipEntryInfo* info);
    ZipResult getEntry(int32_t index, ZipEntryInfo* info);
    ZipResult extract(int32_t index, void* target, uint32_t length, int32_t kind);
    ZipResult close();

    int32_t entryCount() const { return directory_ ? int32_t(directory_->entryCount) : 0; }
    const ZipDirectory* directory() const { return directory_; }

private:
    ZipResult extractToFile(int32_t index, void* target, int32_t kind);
    void endOpenEntry();
    void abandonOpenEntry();
    int moveTo(int32_t index);

    ZipDirectory* directory_ = nullptr;
    int32_t openEntry_ = -1;
    bool openEntryDelivered_ = false;  // some of the open entry has gone to the caller
    std::set<int32_t> interrupted_;    // ended by another call after part of them was delivered
    ZipEntryInfo lastInfo_{};
    int32_t lastInfoIndex_ = -1;
    std::string password_;
    bool hasPassword_ = false;
    std::vector<uint8_t> extractionBuffer_;
    std::string rootFolder_;
};
