// Zip archive writer: entries from memory, files or folders, deflated at level 8 (folders stored),
// optionally enciphered, into a memory block, a file descriptor or a new file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/deflate_compressor.h"
#include "archive/zip_crypt.h"
#include "archive/zip_records.h"

// Sink kinds of createArchiveWriter.
constexpr int32_t zipSinkHandle = 1;  // target points to an int file descriptor open for writing
constexpr int32_t zipSinkFile = 2;    // target is a UTF-16 file name, created or replaced
constexpr int32_t zipSinkMemory = 3;  // target is the caller's block of size bytes, or null

// Source kinds of addArchiveEntry.
constexpr int32_t zipSourceHandle = 1;  // source points to an int file descriptor; length = size to
                                        // declare when the descriptor can't seek
constexpr int32_t zipSourceFile = 2;    // source is a UTF-16 file name
constexpr int32_t zipSourceMemory = 3;  // source is a block of length bytes
constexpr int32_t zipSourceFolder = 4;  // a folder entry; source and length are ignored

constexpr uint32_t zipTransferBufferSize = 16384;

extern ZipResult zipLastResult;

ZipHandle* createArchiveWriter(const void* target, uint32_t size, int32_t kind, const char* password);
ZipHandle* createMemoryArchive(void* buffer, uint32_t capacity, const char* password);
// A source that fails or gives another number of bytes than it declares gives zipWriteError;
// an entry of 0xFFFFFFFF bytes or more, one that would take the archive to 4 GiB, or a 65,536th
// entry gives zipTooLarge. Either way the archive is left as it was before the call, except
// in a sink that can't seek, which then takes no more entries.
ZipResult addArchiveEntry(ZipHandle* handle, const char16_t* name, const void* source,
                          uint32_t length, int32_t kind);
ZipResult addArchiveEntryFromMemory(ZipHandle* handle, const char16_t* name, const void* data,
                                    uint32_t length);
// Ends the archive if needed and gives the memory archive's first byte and its length.
// A full or failed archive gives its error, and never a length beyond the bytes held.
ZipResult getArchiveBytes(ZipHandle* handle, const uint8_t** start, uint32_t* length);
ZipResult closeArchiveWriter(ZipHandle* handle);
bool isReaderHandle(const ZipHandle* handle);

class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void setPassword(const char* password);

    ZipResult create(const void* target, uint32_t size, int32_t kind);
    ZipResult add(const char16_t* name, const void* source, uint32_t length, int32_t kind);
    ZipResult getBytes(const uint8_t** start, uint32_t* length);
    ZipResult close();
    ZipResult writeCentralDirectory();

    // Sink side: bytes taken (0 when refused); seek to an archive offset.
    uint32_t write(const uint8_t* bytes, uint32_t n);
    bool seek(uint32_t archiveOffset);

    ZipResult error() const { return error_; }
    uint32_t bytesWritten() const { return bytesWritten_; }

private:
    ZipResult openMemory(const void* data, uint32_t length);
    ZipResult openFile(const char16_t* name);
    ZipResult openHandle(int fd, uint32_t size, bool owned);
    ZipResult openFolder();
    ZipResult describeSourceFile(int fd);
    void setTimesFromClock();
    int32_t read(uint8_t* buffer, uint32_t n);
    ZipResult closeSource();
    ZipResult deflateEntry(ZipEntryRecord& record);
    ZipResult storeEntry();
    ZipResult discardEntry(uint32_t entryStart, ZipResult why);
    bool trimSink();

    static uint32_t writeBlock(ZipWriter* writer, const uint8_t* bytes, uint32_t n);
    static void flushOutput(void* writer, const uint8_t* bytes, uint32_t* fill);
    static int32_t readInput(void* writer, uint8_t* buffer, uint32_t n);

    std::string password_;
    bool hasPassword_ = false;
    int sinkFd_ = -1;
    bool ownsSink_ = false;
    bool hasSink_ = false;
    int32_t sinkStart_ = 0;
    ZipResult error_ = zipOk;
    uint32_t bytesWritten_ = 0;
    bool sinkSeekable_ = false;
    // Descriptor sinks: where the next byte goes and the furthest byte written, archive offsets.
    uint64_t sinkPosition_ = 0;
    uint64_t sinkHighWater_ = 0;
    // A write or read refused because the archive or the entry would reach 4 GiB.
    bool tooLarge_ = false;
    // Memory sink: the caller's block, or our own buffer that grows up to the capacity.
    bool memorySink_ = false;
    uint8_t* memoryBase_ = nullptr;
    std::vector<uint8_t> ownMemory_;
    bool ownsMemory_ = false;
    uint32_t memoryPosition_ = 0;
    uint32_t memoryCapacity_ = 0;
    bool ended_ = false;
    ZipResult endResult_ = zipOk;
    bool encrypting_ = false;
    ZipCipherKeys keys_{};
    std::vector<uint8_t> scratch_;
    std::vector<ZipEntryRecord> records_;
    uint64_t centralBytes_ = 0;  // the central headers of records_
    std::unique_ptr<DeflateCompressor> compressor_;

    // The current source.
    uint32_t externalAttributes_ = 0;
    uint64_t accessTime_ = 0, modificationTime_ = 0, creationTime_ = 0;
    uint32_t dosStamp_ = 0;
    int64_t declaredSize_ = -1;
    uint64_t bytesRead_ = 0;
    uint32_t crc_ = 0;
    bool sourceFailed_ = false;
    int sourceFd_ = -1;
    bool ownsSource_ = false;
    const uint8_t* memorySource_ = nullptr;
    uint32_t memorySourceLength_ = 0;
    uint32_t memorySourcePosition_ = 0;
    uint32_t compressedSize_ = 0;

    uint8_t transfer_[zipTransferBufferSize];
};
