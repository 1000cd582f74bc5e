/*
 * Writes a zip archive to a descriptor, a file or memory. After one create(), each add() opens its
 * source, writes a provisional local header, and lets the compressor pull bytes through read() and
 * push results through write(); it then patches the header or appends a descriptor. Finished
 * entries wait in records_ until getBytes() or close() writes the central directory. bytesWritten_
 * is the length of the archive so far, while the sink positions follow the actual writes. error_
 * lasts and blocks further entries, whereas tooLarge_ is reset for each entry. The functions at
 * the end wrap a writer in a ZipHandle.
 */
#include "archive/zip_writer.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

// The handle functions store their result here, success included, so each call overwrites the
// last. After createArchiveWriter returns null, this holds the reason.
ZipResult zipLastResult = zipOk;

namespace {

constexpr uint16_t versionMadeBy = 0x0B17;
constexpr uint16_t versionNeeded = 20;
// Used when there is no file to describe: memory sources and handles that can't be sought.
constexpr uint32_t memoryAttributes = 0x80000000u;
constexpr uint32_t folderAttributes = 0x41C00010u;

// Nanoseconds are cut to 100-ns ticks: 1 s and 250 ns become 10000002 ticks after the unix epoch.
uint64_t timespecToFileTime(const struct timespec& t) {
    return uint64_t(int64_t(t.tv_sec) * 10000000 + t.tv_nsec / 100) + zipUnixEpochFileTime;
}

int openWide(const char16_t* name, int flags, mode_t mode = 0) {
    std::string path = wideToUtf8(name, wideLength(name));
    int fd;
    // A signal can interrupt open before it finishes, so EINTR means trying again, not failure.
    // O_CLOEXEC keeps the descriptor out of programs the process starts.
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// write may take fewer bytes than asked, so the loop carries on from done. A return below n means
// the sink failed; a result of 0 also ends the loop, which could otherwise spin forever.
uint32_t writeAll(int fd, const uint8_t* bytes, uint32_t n) {
    uint32_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, bytes + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += uint32_t(w);
    }
    return done;
}

}  // namespace

// Closes just the descriptors the writer opened itself. The central directory isn't written here,
// so an archive is complete only after getBytes() or close().
ZipWriter::~ZipWriter() {
    if (ownsSink_ && sinkFd_ >= 0) ::close(sinkFd_);
    if (ownsSource_ && sourceFd_ >= 0) ::close(sourceFd_);
}

// A null and an empty password both mean that entries are stored unencrypted.
void ZipWriter::setPassword(const char* password) {
    hasPassword_ = password && *password;
    password_ = hasPassword_ ? password : "";
}

ZipResult ZipWriter::create(const void* target, uint32_t size, int32_t kind) {
    // A writer takes one sink in its life, so a second create() is refused.
    if (hasSink_ || bytesWritten_ || error_ || ended_) return zipInUse;
    switch (kind) {
    case zipSinkHandle: {
        if (!target) return zipBadArgument;
        // target points to an int holding the descriptor; the descriptor stays the caller's to
        // close.
        int fd = *static_cast<const int*>(target);
        if (fd < 0) return zipBadArgument;
        sinkFd_ = fd;
        ownsSink_ = false;
        // The archive may begin behind bytes already in the file. That position becomes
        // sinkStart_, which is added to the stored offsets. A sink without a usable position, such
        // as a pipe, is written strictly forward.
        off_t pos = ::lseek(fd, 0, SEEK_CUR);
        sinkSeekable_ = pos >= 0 && pos <= INT32_MAX;
        sinkStart_ = sinkSeekable_ ? int32_t(pos) : 0;
        break;
    }
    case zipSinkFile: {
        if (!target) return zipBadArgument;
        // target is a UTF-16 path here, and an existing file is emptied.
        int fd = openWide(static_cast<const char16_t*>(target), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return zipFileError;
        sinkFd_ = fd;
        ownsSink_ = true;
        sinkSeekable_ = true;
        sinkStart_ = 0;
        break;
    }
    case zipSinkMemory:
        if (size == 0) return zipMemoryFull;
        memorySink_ = true;
        memoryCapacity_ = size;
        memoryPosition_ = 0;
        // A given buffer is written in place and must outlive the writer's use of it. Without one,
        // ownMemory_ grows as needed in write(), with size as its limit.
        if (target) {
            memoryBase_ = static_cast<uint8_t*>(const_cast<void*>(target));
        } else {
            ownsMemory_ = true;
            memoryBase_ = nullptr;
        }
        sinkSeekable_ = true;
        sinkStart_ = 0;
        break;
    default:
        return zipBadArgument;
    }
    hasSink_ = true;
    return zipOk;
}

// All output passes through here. Returns n, or less on failure, with the reason left in error_ or
// tooLarge_. Memory takes a block whole or not at all, while a descriptor may take part of it.
uint32_t ZipWriter::write(const uint8_t* bytes, uint32_t n) {
    if (encrypting_ && n) {
        // The input is const and may be needed again, so the enciphered copy goes into scratch_,
        // which is kept between calls.
        if (scratch_.size() < n) scratch_.resize(n);
        for (uint32_t i = 0; i < n; i++) scratch_[i] = encipherByte(keys_, bytes[i]);
        bytes = scratch_.data();
    }
    if (memorySink_) {
        // A write ending exactly at the capacity is refused: the archive holds capacity - 1 at most.
        if (uint64_t(memoryPosition_) + n >= memoryCapacity_) {
            error_ = zipMemoryFull;
            return 0;
        }
        if (ownsMemory_) {
            size_t need = size_t(memoryPosition_) + n;
            if (need > ownMemory_.size()) {
                // Doubles from at least 64 KiB, within the capacity. With 65536 bytes held, 65540
                // needed and a capacity of 100000, 131072 is cut to 100000. A first write of 70000
                // raises 65536 to 70000.
                size_t grown = ownMemory_.size() * 2 > 65536 ? ownMemory_.size() * 2 : 65536;
                if (grown > memoryCapacity_) grown = memoryCapacity_;
                if (grown < need) grown = need;
                ownMemory_.resize(grown);
            }
            // resize may move the storage, so the base pointer is fetched again.
            memoryBase_ = ownMemory_.data();
        }
        if (n) std::memcpy(memoryBase_ + memoryPosition_, bytes, n);
        memoryPosition_ += n;
        return n;
    }
    if (sinkFd_ >= 0) {
        // Nothing is written past the limit. This sets tooLarge_ and not error_, because the sink
        // still works and add() can drop the one entry.
        if (uint64_t(sinkStart_) + sinkPosition_ + n > zipMaxArchiveSize) {
            tooLarge_ = true;
            return 0;
        }
        uint32_t done = writeAll(sinkFd_, bytes, n);
        sinkPosition_ += done;
        // seek() can move the position back, so the furthest point reached is kept apart for
        // trimSink().
        if (sinkPosition_ > sinkHighWater_) sinkHighWater_ = sinkPosition_;
        // An earlier error is kept, since the first one names the cause.
        if (done != n && !error_) error_ = zipWriteError;
        return done;
    }
    error_ = zipInUse;
    return 0;
}

// The offset counts from the start of the archive, not of the file; sinkStart_ is added for
// descriptors. The position changes only on success, and a failure sets error_.
bool ZipWriter::seek(uint32_t archiveOffset) {
    if (!sinkSeekable_) {
        error_ = zipSeekError;
        return false;
    }
    if (memorySink_) {
        if (archiveOffset >= memoryCapacity_) {
            error_ = zipMemoryFull;
            return false;
        }
        memoryPosition_ = archiveOffset;
        return true;
    }
    if (::lseek(sinkFd_, off_t(sinkStart_) + archiveOffset, SEEK_SET) < 0) {
        error_ = zipSeekError;
        return false;
    }
    sinkPosition_ = archiveOffset;
    return true;
}

// A file that once held a longer, since discarded entry ends with the end record again.
bool ZipWriter::trimSink() {
    // bytesWritten_ must already include the end record. If a discarded entry reached 6000 and the
    // archive now ends at 1200, the file is cut to sinkStart_ + 1200.
    if (sinkFd_ < 0 || !sinkSeekable_ || sinkHighWater_ <= bytesWritten_) return true;
    struct stat st{};
    if (::fstat(sinkFd_, &st) != 0) return false;
    // Only a plain file has a length, and bytes beyond the furthest we wrote aren't ours.
    if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > uint64_t(sinkStart_) + sinkHighWater_) return true;
    if (::ftruncate(sinkFd_, off_t(sinkStart_) + bytesWritten_) != 0) return false;
    sinkHighWater_ = bytesWritten_;
    return true;
}

uint32_t ZipWriter::writeBlock(ZipWriter* writer, const uint8_t* bytes, uint32_t n) {
    return n == 0 ? 0 : writer->write(bytes, n);
}

// The compressor's output callback. *fill holds the number of waiting bytes and is set to 0 once
// they are taken. A short write leaves it alone but has set error_ or tooLarge_, so the next call
// drops the bytes.
void ZipWriter::flushOutput(void* owner, const uint8_t* bytes, uint32_t* fill) {
    auto* writer = static_cast<ZipWriter*>(owner);
    if (writer->error_ || writer->tooLarge_) {
        // Once the sink failed or the entry can't be kept, the rest of it is only counted.
        *fill = 0;
        return;
    }
    if (writer->write(bytes, *fill) == *fill) *fill = 0;
}

int32_t ZipWriter::readInput(void* owner, uint8_t* buffer, uint32_t n) {
    return static_cast<ZipWriter*>(owner)->read(buffer, n);
}

void ZipWriter::setTimesFromClock() {
    // The DOS words show the wall time; "UT" holds unix seconds, which count from UTC and are
    // the clock's own, never worked back from the wall time.
    const ZipTimeSource& clock = zipTimeSource();
    const int64_t now = clock.now();
    accessTime_ = modificationTime_ = creationTime_ = uint64_t(now);
    dosStamp_ = fileTimeToDosStamp(systemTimeToFileTime(clock.localAt(now)));
}

ZipResult ZipWriter::openMemory(const void* data, uint32_t length) {
    // An empty block is an empty entry, as an empty file is; only missing bytes are refused.
    if (!data && length) return zipBadArgument;
    // The bytes aren't copied and must stay valid until add() returns. A null block of length 0
    // leaves memorySource_ null, and read() then reports the end at once.
    memorySource_ = static_cast<const uint8_t*>(data);
    memorySourceLength_ = length;
    memorySourcePosition_ = 0;
    declaredSize_ = length;
    externalAttributes_ = memoryAttributes;
    setTimesFromClock();
    return zipOk;
}

ZipResult ZipWriter::openFolder() {
    externalAttributes_ = folderAttributes;
    declaredSize_ = 0;
    setTimesFromClock();
    return zipOk;
}

ZipResult ZipWriter::openFile(const char16_t* name) {
    if (!name) return zipBadArgument;
    int fd = openWide(name, O_RDONLY);
    if (fd < 0) return zipFileError;
    // Ownership passes to the writer, so closeSource() closes the descriptor, also when openHandle
    // fails.
    return openHandle(fd, 0, true);
}

ZipResult ZipWriter::openHandle(int fd, uint32_t size, bool owned) {
    if (fd < 0) return zipBadArgument;
    // Stored before anything can fail, because add() calls closeSource() on an error and that must
    // find an owned descriptor.
    sourceFd_ = fd;
    ownsSource_ = owned;
    if (::lseek(fd, 0, SEEK_CUR) >= 0) {
        ZipResult r = describeSourceFile(fd);
        if (r) return r;
        // A source that can be sought is stored from its beginning, wherever the caller had left
        // it, and its own size replaces the size argument.
        if (::lseek(fd, 0, SEEK_SET) < 0) return zipFileError;
    } else {
        // A pipe can't tell its length: a nonzero size is taken as a promise that closeSource()
        // checks, and 0 becomes -1, meaning unknown.
        declaredSize_ = size ? int64_t(size) : -1;
        externalAttributes_ = memoryAttributes;
        setTimesFromClock();
    }
    return zipOk;
}

ZipResult ZipWriter::describeSourceFile(int fd) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return zipFileError;
    bool directory = S_ISDIR(st.st_mode);
    bool readOnly = (st.st_mode & S_IWUSR) == 0;
    // Built from the file type and the owner's write and execute bits. A writable, executable
    // plain file gives 0x81C00020, a writable directory 0x41800010.
    uint32_t a = 0;
    if (readOnly) a |= 1;
    if (directory) a |= 0x10;
    else a |= 0x20;
    a |= directory ? 0x40000000u : 0x80000000u;
    a |= 0x01000000u;
    if (!readOnly) a |= 0x00800000u;
    if (!directory && (st.st_mode & S_IXUSR)) a |= 0x00400000u;
    externalAttributes_ = a;
    uint64_t written = timespecToFileTime(st.st_mtim);
    modificationTime_ = fileTimeToUnix(written);
    accessTime_ = fileTimeToUnix(timespecToFileTime(st.st_atim));
    creationTime_ = fileTimeToUnix(timespecToFileTime(st.st_ctim));
    // DOS words hold local time; the "UT" times stay UTC.
    dosStamp_ = fileTimeToDosStamp(zipTimeSource().utcToLocal(written));
    if (uint64_t(st.st_size) > zipMaxEntrySize) return zipTooLarge;
    declaredSize_ = int64_t(st.st_size);
    return zipOk;
}

// Supplies the compressor and returns the bytes read, 0 at the end or when giving up, and -1 on a
// read error. The CRC and bytesRead_ cover the plain bytes, before compression and encryption.
int32_t ZipWriter::read(uint8_t* buffer, uint32_t n) {
    // Once the entry can't be kept, the compressor only has to reach the end quickly.
    if (sourceFailed_ || tooLarge_ || error_) return 0;
    uint32_t got = 0;
    if (memorySource_) {
        uint32_t left = memorySourceLength_ - memorySourcePosition_;
        got = n < left ? n : left;
        if (got) std::memcpy(buffer, memorySource_ + memorySourcePosition_, got);
        memorySourcePosition_ += got;
    } else if (sourceFd_ >= 0) {
        ssize_t r;
        do r = ::read(sourceFd_, buffer, n);
        while (r < 0 && errno == EINTR);
        if (r < 0) {
            sourceFailed_ = true;
            return -1;
        }
        got = uint32_t(r);
    } else {
        return 0;
    }
    // Sources of unknown length, or files growing while read, meet the limit here. Returning 0
    // ends the compression, and add() then discards the entry.
    if (bytesRead_ + got > zipMaxEntrySize) {
        tooLarge_ = true;
        return 0;
    }
    if (got) crc_ = uint32_t(crc32(crc_, buffer, got));
    bytesRead_ += got;
    return int32_t(got);
}

ZipResult ZipWriter::closeSource() {
    ZipResult r = zipOk;
    if (ownsSource_ && sourceFd_ >= 0) ::close(sourceFd_);
    sourceFd_ = -1;
    ownsSource_ = false;
    memorySource_ = nullptr;
    // Catches a source that changed size or broke its promise: 1000 declared and 990 read is a
    // mismatch. A declared -1 skips the test.
    if (declaredSize_ >= 0 && uint64_t(declaredSize_) != bytesRead_) r = zipSizeMismatch;
    declaredSize_ = int64_t(bytesRead_);
    return r;
}

// One compressor serves all entries until close(); if init() fails it is dropped, so a later entry
// tries afresh. Trouble with reading or writing isn't returned here but left in sourceFailed_,
// error_ and tooLarge_, which add() checks.
ZipResult ZipWriter::deflateEntry(ZipEntryRecord& record) {
    if (!compressor_) {
        compressor_.reset(new (std::nothrow) DeflateCompressor);
        if (!compressor_ || !compressor_->init()) {
            compressor_.reset();
            return zipDataError;
        }
    }
    DeflateCompressor& c = *compressor_;
    c.windowSize = 0;
    c.owner = this;
    c.read = readInput;
    c.flush = flushOutput;
    c.level = 8;
    c.startBitWriter(transfer_, zipTransferBufferSize, true);
    c.initTrees();
    // startMatcher receives the address of centralFlags, after the local header went out. add()
    // therefore brings the local and central flags back into line afterwards.
    c.startMatcher(8, &record.centralFlags);
    compressedSize_ = c.compressLazy();
    return zipOk;
}

ZipResult ZipWriter::storeEntry() {
    ZipResult r = zipOk;
    compressedSize_ = 0;
    for (;;) {
        int32_t n = read(transfer_, zipTransferBufferSize);
        if (n <= 0) break;
        if (write(transfer_, uint32_t(n)) != uint32_t(n)) r = zipSizeMismatch;
        compressedSize_ += uint32_t(n);
    }
    return r;
}

// Takes a failed entry back out: the next entry or the directory overwrites its bytes.
ZipResult ZipWriter::discardEntry(uint32_t entryStart, ZipResult why) {
    // Must be off before anything else is written, or the next header would go out enciphered.
    encrypting_ = false;
    if (error_) return why;  // the sink itself failed: nothing more goes in
    if (sinkSeekable_) {
        if (seek(entryStart)) bytesWritten_ = entryStart;
        return why;
    }
    // Bytes already sent down a pipe can't be taken back: the directory steps over them, and
    // the writer takes no more entries and reports the damage when it ends.
    bytesWritten_ = uint32_t(sinkPosition_);
    error_ = why;
    return why;
}

// Stores one entry. Checks that need no source come first, so a bad argument leaves the sink
// untouched. The record joins records_ as the last step, so a failed entry doesn't show up in the
// directory.
ZipResult ZipWriter::add(const char16_t* name, const void* source, uint32_t length, int32_t kind) {
    if (error_) return zipFailedBefore;
    if (ended_) return zipAlreadyEnded;
    if (!hasSink_) return zipInUse;
    if (kind < zipSourceHandle || kind > zipSourceFolder) return zipBadArgument;
    if (!name || !name[0]) return zipBadArgument;
    if (records_.size() >= zipMaxEntries) return zipTooLarge;
    const bool folder = kind == zipSourceFolder;
    // Folders have no data, so they get no encryption header even when a password is set.
    const uint32_t headerLength = hasPassword_ && !folder ? uint32_t(zipEncryptionHeaderSize) : 0;

    // Names that don't fit the 260-character record are refused, not cut.
    size_t wideLen = wideLength(name);
    if (wideLen > zipMaxNameBytes) return zipBadArgument;
    std::u16string wide(name, wideLen);
    for (char16_t& ch : wide)
        if (ch == u'\\') ch = u'/';
    std::string utf8 = wideToUtf8(wide.data(), wide.size());
    if (folder && utf8.back() != '/') utf8 += '/';
    // Checked again in bytes, since UTF-8 can be longer than the UTF-16 name: 100 euro signs pass
    // the first test but take 300 bytes. A slash added for a folder counts too.
    if (utf8.size() > zipMaxNameBytes) return zipBadArgument;
    bool ascii = true;
    for (char ch : utf8) ascii = ascii && uint8_t(ch) < 0x80;

    const uint16_t method = folder ? 0 : 8;
    // State left by the previous entry is cleared before the source is opened, so that
    // closeSource() can't act on an old descriptor or byte count.
    bytesRead_ = 0;
    crc_ = 0;
    compressedSize_ = 0;
    sourceFailed_ = false;
    tooLarge_ = false;
    sourceFd_ = -1;
    ownsSource_ = false;
    memorySource_ = nullptr;
    ZipResult r;
    switch (kind) {
    case zipSourceHandle:
        r = source ? openHandle(*static_cast<const int*>(source), length, false) : zipBadArgument;
        break;
    case zipSourceFile: r = openFile(static_cast<const char16_t*>(source)); break;
    case zipSourceMemory: r = openMemory(source, length); break;
    default: r = openFolder(); break;
    }
    if (!r && declaredSize_ > int64_t(zipMaxEntrySize)) r = zipTooLarge;
    if (r) {
        closeSource();
        return r;
    }

    ZipEntryRecord rec;
    rec.versionMadeBy = versionMadeBy;
    rec.versionNeeded = versionNeeded;
    // Bit 8 announces a data descriptor and bit 1 encryption. The descriptor bit is provisional
    // and is cleared below if the header can be rewritten.
    rec.centralFlags = uint16_t((headerLength ? 9 : 8) | (ascii ? 0 : zipUtf8NameFlag));
    rec.localFlags = rec.centralFlags;
    rec.method = method;
    rec.dosStamp = dosStamp_;
    rec.crc32 = 0;
    rec.compressedSize = method == 0 && declaredSize_ >= 0 ? uint32_t(declaredSize_) + headerLength : 0;
    rec.uncompressedSize = uint32_t(declaredSize_);
    std::memcpy(rec.name, utf8.data(), utf8.size());
    rec.name[utf8.size()] = 0;
    rec.nameLength = uint32_t(utf8.size());
    rec.localExtraLength = zipLocalExtraSize;
    rec.centralExtraLength = zipCentralExtraSize;
    buildTimeStampExtras(modificationTime_, accessTime_, creationTime_, rec.localExtra, rec.centralExtra);
    rec.externalAttributes = externalAttributes_;
    // Counts from the start of the file, while entryStart counts from the start of the archive.
    // With sinkStart_ 100 and 500 bytes written, they are 600 and 500.
    rec.localHeaderOffset = bytesWritten_ + uint32_t(sinkStart_);
    const uint32_t announcedCompressed = rec.compressedSize;
    const uint32_t entryStart = bytesWritten_;

    uint8_t header[zipLocalHeaderSize + zipMaxNameBytes + zipLocalExtraSize];
    uint32_t headerSize = uint32_t(buildLocalHeader(rec, header));
    if (writeBlock(this, header, headerSize) != headerSize) {
        closeSource();
        return discardEntry(entryStart, tooLarge_ ? zipTooLarge : zipWriteError);
    }
    bytesWritten_ += headerSize;
    if (error_) {
        closeSource();
        return error_;
    }

    // The keys start anew for each entry, so an entry can be deciphered without the ones before
    // it.
    initCipherKeys(keys_, hasPassword_ ? password_.c_str() : nullptr);
    if (headerLength) {
        uint8_t encryptionHeader[zipEncryptionHeaderSize];
        // Gets the high byte of the DOS time word, for example 0x6B from 0x6BD6; the CRC isn't
        // known yet at this point. encrypting_ goes on after the write, so write() doesn't
        // encipher this header again.
        makeEncryptionHeader(keys_, uint8_t((rec.dosStamp & 0xFFFF) >> 8), encryptionHeader);
        writeBlock(this, encryptionHeader, zipEncryptionHeaderSize);
        bytesWritten_ += zipEncryptionHeaderSize;
        encrypting_ = true;
    }

    ZipResult data = zipOk;
    if (folder) compressedSize_ = 0;
    else if (method == 8) data = deflateEntry(rec);
    else data = storeEntry();
    encrypting_ = false;
    // A source that failed, or gave another number of bytes than it declared, leaves an entry
    // that isn't what the caller meant to store.
    const ZipResult sourceResult = closeSource();
    // Added even for an entry about to be dropped; discardEntry() sets the length back where the
    // sink allows it.
    bytesWritten_ += compressedSize_;
    if (error_) return error_;
    if (tooLarge_) return discardEntry(entryStart, zipTooLarge);
    if (data || sourceFailed_ || sourceResult) return discardEntry(entryStart, zipWriteError);

    // The encryption header counts as part of the compressed data.
    rec.compressedSize = compressedSize_ + headerLength;
    rec.uncompressedSize = uint32_t(bytesRead_);
    rec.crc32 = crc_;

    // The entry is kept only if its central header and the end record still fit below 4 GiB.
    const bool rewrite = sinkSeekable_ && !headerLength;
    // For a first entry with an 8-byte name, 1000 bytes written and a rewritten header, this is
    // 1000 + 46 + 8 + 9 + 22 = 1085.
    const uint64_t archiveEnd = uint64_t(sinkStart_) + bytesWritten_ + (rewrite ? 0 : zipDataDescriptorSize) +
                                centralBytes_ + zipCentralHeaderSize + rec.nameLength +
                                rec.centralExtraLength + zipEndRecordSize;
    if (archiveEnd > zipMaxArchiveSize) return discardEntry(entryStart, zipTooLarge);

    if (rewrite) {
        uint16_t flags = rec.centralFlags;
        if (!(flags & 1)) flags = uint16_t(flags & ~8);
        rec.centralFlags = rec.localFlags = flags;
        if (!seek(rec.localHeaderOffset - uint32_t(sinkStart_))) return zipSeekError;
        headerSize = uint32_t(buildLocalHeader(rec, header));
        if (writeBlock(this, header, headerSize) != headerSize) return zipWriteError;
        // Back to the end of the data; without this the next entry would overwrite the one just
        // stored.
        if (!seek(bytesWritten_)) return zipSeekError;
    } else {
        if (method != rec.method || (method == 0 && rec.compressedSize != announcedCompressed))
            return discardEntry(entryStart, zipDescriptorError);
        uint8_t descriptor[zipDataDescriptorSize];
        writeBlock(this, descriptor, uint32_t(buildDataDescriptor(rec, descriptor)));
        bytesWritten_ += zipDataDescriptorSize;
        // The local header has already gone out and can't change, so the central one repeats its
        // flags.
        rec.centralFlags = rec.localFlags;
    }
    if (error_) return error_;
    records_.push_back(rec);
    centralBytes_ += zipCentralHeaderSize + rec.nameLength + rec.centralExtraLength + rec.commentLength;
    return zipOk;
}

// Writes a central header for each kept entry and then the end record. The first short write stops
// the rest, so no end record follows an incomplete directory.
ZipResult ZipWriter::writeCentralDirectory() {
    const uint32_t start = bytesWritten_;
    bool shortWrite = false;
    uint8_t header[zipCentralHeaderSize + zipMaxNameBytes + zipCentralExtraSize];
    for (const ZipEntryRecord& rec : records_) {
        if (shortWrite) break;
        uint32_t n = uint32_t(buildCentralHeader(rec, header));
        if (writeBlock(this, header, n) != n) shortWrite = true;
        else bytesWritten_ += n;
    }
    // add() keeps the count within 16 bits.
    const uint16_t count = uint16_t(records_.size());
    records_.clear();
    centralBytes_ = 0;
    if (!shortWrite) {
        uint8_t end[zipEndRecordSize];
        buildEndRecord(count, bytesWritten_ - start, start + uint32_t(sinkStart_), end);
        if (writeBlock(this, end, zipEndRecordSize) != zipEndRecordSize) shortWrite = true;
        else bytesWritten_ += zipEndRecordSize;
    }
    // Comes last because trimSink() cuts at bytesWritten_, which has to include the end record.
    if (!shortWrite && !trimSink()) shortWrite = true;
    return shortWrite ? zipWriteError : zipOk;
}

// The first call ends the archive, after which add() refuses entries; later calls reuse
// endResult_. For other sinks it reports the length along with zipNotInMemory. The pointer refers
// to the writer's own memory or the caller's buffer, and close() frees the former.
ZipResult ZipWriter::getBytes(const uint8_t** start, uint32_t* length) {
    if (!ended_) {
        endResult_ = writeCentralDirectory();
        ended_ = true;
    }
    if (!memorySink_) {
        if (start) *start = nullptr;
        if (length) *length = bytesWritten_;
        return zipNotInMemory;
    }
    // Never more than the memory holds, even when earlier writes were refused.
    uint32_t held = bytesWritten_ < memoryPosition_ ? bytesWritten_ : memoryPosition_;
    if (start) *start = memoryBase_;
    if (length) *length = held;
    if (error_) return error_;
    return endResult_;
}

ZipResult ZipWriter::close() {
    ZipResult r = zipOk;
    if (!ended_) {
        r = writeCentralDirectory();
        ended_ = true;
    }
    if (ownsSink_ && sinkFd_ >= 0) {
        // The system may report a delayed write error at close, so a failure here counts as a
        // failed write.
        if (::close(sinkFd_) != 0 && !r) r = zipWriteError;
    }
    // Keeps the destructor from closing the same descriptor again.
    sinkFd_ = -1;
    ownsSink_ = false;
    ownMemory_.clear();
    ownMemory_.shrink_to_fit();
    memoryBase_ = nullptr;
    compressor_.reset();
    if (error_ && !r) r = error_;
    return r;
}

// The handle interface.

namespace {

// Checks the kind before casting the untyped pointer, and sets r on each path, so callers can
// return r when they get null.
ZipWriter* writerOf(ZipHandle* handle, ZipResult& r) {
    if (!handle) {
        r = zipBadArgument;
        return nullptr;
    }
    if (handle->kind != zipWriterHandleKind) {
        r = zipWrongHandleKind;
        return nullptr;
    }
    r = zipOk;
    return static_cast<ZipWriter*>(handle->object);
}

}  // namespace

// The returned handle owns the writer, and closeArchiveWriter() frees both. On failure nothing is
// left allocated and null is returned.
ZipHandle* createArchiveWriter(const void* target, uint32_t size, int32_t kind, const char* password) {
    auto* writer = new (std::nothrow) ZipWriter;
    if (!writer) {
        zipLastResult = zipMappingError;
        return nullptr;
    }
    writer->setPassword(password);
    ZipResult r = writer->create(target, size, kind);
    if (r) {
        delete writer;
        zipLastResult = r;
        return nullptr;
    }
    auto* handle = new (std::nothrow) ZipHandle{zipWriterHandleKind, writer};
    if (!handle) {
        // The sink is already open at this point, so close() finishes it; a file target is left as
        // an archive with just the end record.
        writer->close();
        delete writer;
        zipLastResult = zipMappingError;
        return nullptr;
    }
    zipLastResult = zipOk;
    return handle;
}

// A null buffer makes the writer allocate its own memory up to capacity. The finished archive can
// be at most capacity - 1 bytes.
ZipHandle* createMemoryArchive(void* buffer, uint32_t capacity, const char* password) {
    return createArchiveWriter(buffer, capacity, zipSinkMemory, password);
}

ZipResult addArchiveEntry(ZipHandle* handle, const char16_t* name, const void* source,
                          uint32_t length, int32_t kind) {
    ZipResult r;
    ZipWriter* writer = writerOf(handle, r);
    if (writer) r = writer->add(name, source, length, kind);
    return zipLastResult = r;
}

ZipResult addArchiveEntryFromMemory(ZipHandle* handle, const char16_t* name, const void* data,
                                    uint32_t length) {
    return addArchiveEntry(handle, name, data, length, zipSourceMemory);
}

ZipResult getArchiveBytes(ZipHandle* handle, const uint8_t** start, uint32_t* length) {
    ZipResult r;
    ZipWriter* writer = writerOf(handle, r);
    if (!writer) {
        // The outputs are cleared for a null handle; for a handle of the wrong kind they keep
        // their values.
        if (!handle) {
            if (start) *start = nullptr;
            if (length) *length = 0;
        }
        return zipLastResult = r;
    }
    return zipLastResult = writer->getBytes(start, length);
}

// Frees the handle and the writer even when close() reports an error, so the handle must not be
// used again. A handle of the wrong kind is left untouched.
ZipResult closeArchiveWriter(ZipHandle* handle) {
    ZipResult r;
    ZipWriter* writer = writerOf(handle, r);
    if (!writer) return zipLastResult = r;
    r = writer->close();
    delete writer;
    delete handle;
    return zipLastResult = r;
}

bool isReaderHandle(const ZipHandle* handle) {
    return handle && handle->kind == zipReaderHandleKind;
}
