/*
 * Lists, looks up and extracts the entries of one zip archive, to memory in pieces or to a file or
 * descriptor in one go. The handle functions check the handle, forward to a ZipReader and record
 * the outcome in unzipLastResult. The reader drives one directory cursor and one entry stream, so
 * a description, a successful find or another extraction ends a piecewise read under way. An
 * archive must be opened before anything else, and extracting to a file first describes the entry
 * to learn its attributes and times.
 */
#include "archive/zip_reader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// One value for all handles, overwritten by successes as well as failures, so it has to be read
// right after the call it belongs to. It is the only place that tells why opening returned null.
ZipResult unzipLastResult = zipOk;

namespace {

constexpr uint32_t maxDescribedName = 259;

bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool startsWith(const std::u16string& s, const char16_t* prefix) {
    size_t n = std::char_traits<char16_t>::length(prefix);
    return s.size() >= n && s.compare(0, n, prefix) == 0;
}

// Walks the extra field's blocks, each a 2-byte tag, a 2-byte size and the data, until the time
// stamp block is found. On entry to each round pos + 5 <= length holds, so the tag and size can be
// read. Times that are absent or cut off keep the value the caller put in info.
void readTimeStamps(const uint8_t* extra, uint32_t length, ZipEntryInfo& info) {
    if (length <= 4) return;
    uint32_t pos = 0;
    for (;;) {
        const uint32_t tag = getU16(extra + pos);
        const uint32_t size = getU16(extra + pos + 2);
        if (tag == zipTimeStampTag) {
            // Only times that lie inside both the block and the field are read.
            const uint64_t blockEnd = std::min<uint64_t>(uint64_t(pos) + 4 + size, length);
            uint64_t p = uint64_t(pos) + 4;
            if (p + 1 > blockEnd) return;
            const uint8_t flags = extra[p++];
            uint64_t* targets[3] = {&info.modificationTime, &info.accessTime, &info.creationTime};
            for (int bit = 0; bit < 3; bit++) {
                // An absent time takes no space, so p stays put: with flags 5 the modification
                // time is at p and the creation time follows directly, 4 bytes on.
                if (!(flags & (1 << bit))) continue;
                if (p + 4 > blockEnd) return;
                *targets[bit] = unixToFileTime(getU32(extra + p));
                p += 4;
            }
            return;
        }
        // Computed in 64 bits so that a size of up to 65535 added to pos can't wrap and send the
        // walk backwards.
        const uint64_t next = uint64_t(pos) + 4 + size;
        if (next + 4 + 1 > length) return;
        pos = uint32_t(next);
    }
}

// The high byte of versionMadeBy selects how externalAttributes is read. For the four hosts listed
// the low bits are used as they are; otherwise the upper 16 bits are taken as a Unix mode. Mode
// 040755 has the directory and owner-write bits set and gives 0x30; mode 0100444 lacks both and
// gives 0x21.
uint32_t attributesOf(const ZipCentralInfo& info) {
    const uint32_t host = info.versionMadeBy >> 8;
    if (host == 0 || host == 7 || host == 11 || host == 14) return info.externalAttributes & 0x37;
    uint32_t a = 0x20;
    if (info.externalAttributes & 0x40000000u) a |= 0x10;
    if (!(info.externalAttributes & 0x00800000u)) a |= 1;
    return a;
}

// Decides whether rootFolder_ is put in front of a target path. A drive prefix counts as absolute
// even without a separator after it.
bool isAbsolute(const std::u16string& path) {
    return (!path.empty() && isSeparator(path[0])) || (path.size() > 1 && path[1] == u':');
}

bool createFolder(const std::string& path) {
    if (path.empty()) return true;
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // EEXIST counts as success because another process or thread may create the folder between the
    // stat and the mkdir.
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// Creates root (when given) and every folder of path below it.
bool createFolderPath(const std::string& root, const std::string& path) {
    if (!root.empty() && !createFolder(root)) return false;
    if (path.empty()) return true;
    size_t cut = path.find_last_of("/\\");
    // Parents come first: "a/b/c" recurses with "a/b", then "a", and the folders are made on the
    // way back. The root is joined into the path and passed on as empty, so it isn't prefixed
    // twice. A separator at position 0 ends the recursion.
    if (cut != std::string::npos && cut > 0 && !createFolderPath(std::string(), root + path.substr(0, cut)))
        return false;
    return createFolder(root + path);
}

// A new file in the target's folder, to be renamed to the target once the entry checked out.
int createPartFile(const std::string& target, mode_t mode, std::string& partPath) {
    static std::atomic<uint32_t> counter{0};
    const size_t cut = target.find_last_of('/');
    // Staying in the target's folder keeps both names on one file system, which rename needs to
    // replace the target in a single step.
    const std::string folder = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
    for (int attempt = 0; attempt < 100; attempt++) {
        // The process id separates processes and the atomic counter separates threads and
        // attempts.
        partPath = folder + ".skylance-part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // O_EXCL makes the call fail on an existing name instead of opening that file; the loop
        // then tries the next number.
        int fd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || (errno != EEXIST && errno != EINTR)) return fd;
    }
    return -1;
}

}  // namespace

bool cleanEntryName(std::u16string& name) {
    static const char16_t* const parentSteps[] = {u"\\..\\", u"\\../", u"/../", u"/..\\"};
    // Repeats until nothing changes, since one removal can expose the next: "C:/../a" becomes
    // "/../a", "../a" and then "a". Each change shortens the name, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        if (name.size() >= 2 && name[1] == u':') {
            name.erase(0, 2);
            changed = true;
        } else if (!name.empty() && isSeparator(name[0])) {
            name.erase(0, 1);
            changed = true;
        } else if (startsWith(name, u"../") || startsWith(name, u"..\\")) {
            name.erase(0, 3);
            changed = true;
        } else {
            for (const char16_t* step : parentSteps) {
                size_t at = name.find(step);
                if (at != std::u16string::npos) {
                    // Everything up to and including the parent step goes, not just the folder
                    // before it: "x/y/../z" becomes "z", not "x/z".
                    name.erase(0, at + std::char_traits<char16_t>::length(step));
                    changed = true;
                    break;
                }
            }
        }
    }
    // Catches what the removals don't match, such as "a/./b" or a trailing "a/..". Empty
    // components pass, so a folder name ending in a separator is accepted, and so is an empty
    // name.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) end++;
        std::u16string_view part(name.data() + start, end - start);
        if (part == u"." || part == u"..") return false;
        start = end + 1;
    }
    return true;
}

ZipReader::~ZipReader() { close(); }

void ZipReader::setPassword(const char* password) {
    // Kept apart from the text so that a null password reaches beginEntryRead as null.
    hasPassword_ = password != nullptr;
    password_ = password ? password : "";
}

ZipResult ZipReader::open(const void* target, uint32_t length, int32_t kind) {
    if (directory_ || openEntry_ >= 0) return zipInUse;
    // Relative targets of file extraction land below the current folder.
    rootFolder_.clear();
    // The seek by 0 moves nothing; it tests that the descriptor can seek, which a pipe can't.
    if (kind == zipSourceKindHandle && (!target || ::lseek(*static_cast<const int*>(target), 0, SEEK_CUR) < 0))
        return target ? zipSeekError : zipBadArgument;
    ZipResult r;
    ZipByteSource* source = openByteSource(target, length, kind, &r);
    if (!source) return r;
    // openDirectory takes over the source and closes it on failure, so it must not be closed here.
    directory_ = openDirectory(source);
    if (!directory_) return zipFileError;
    lastInfoIndex_ = -1;
    return zipOk;
}

void ZipReader::endOpenEntry() {
    // The stream is tested separately from openEntry_ because extractToFile reads through a stream
    // without setting openEntry_.
    if (directory_ && directory_->stream) endEntryRead(directory_);
    // Remembers that the caller holds part of this entry. The next extract to memory that would
    // restart it is refused once, and that refusal removes the mark.
    if (openEntry_ >= 0 && openEntryDelivered_) interrupted_.insert(openEntry_);
    openEntry_ = -1;
    openEntryDelivered_ = false;
}

// Ends the open entry after its read failed or ran short: that was reported, not interrupted.
void ZipReader::abandonOpenEntry() {
    // Has to be cleared first, or endOpenEntry would mark the entry as interrupted and the next
    // attempt would be refused.
    openEntryDelivered_ = false;
    endOpenEntry();
}

// The cursor only steps forward. From entry 5, index 7 takes two steps, while index 3 goes back to
// the first entry and takes three. Callers must have ruled out a negative index, which the casts
// would turn into a huge one.
int ZipReader::moveTo(int32_t index) {
    ZipDirectory* dir = directory_;
    int r = 0;
    if (uint32_t(index) < dir->currentEntry || !dir->currentValid) r = firstDirectoryEntry(dir);
    while (r == 0 && dir->currentEntry < uint32_t(index)) r = nextDirectoryEntry(dir);
    return r == 0 && dir->currentValid ? 0 : zipBadArchive;
}

ZipResult ZipReader::find(const char16_t* name, bool ignoreCase, int32_t* index, ZipEntryInfo* info) {
    if (!directory_) return zipInUse;
    if (!name) return zipBadArgument;
    std::string utf8 = wideToUtf8(name, wideLength(name));
    if (findDirectoryEntry(directory_, utf8.c_str(), ignoreCase ? 2 : 1) != 0) {
        if (index) *index = -1;
        if (info) {
            *info = ZipEntryInfo{};
            info->index = -1;
        }
        return zipNotFound;
    }
    // Reached only on a match. The search leaves the directory cursor on the entry found, and its
    // number is taken from there.
    endOpenEntry();
    int32_t found = int32_t(directory_->currentEntry);
    if (index) *index = found;
    return info ? getEntry(found, info) : zipOk;
}

ZipResult ZipReader::getEntry(int32_t index, ZipEntryInfo* info) {
    if (!directory_) return zipInUse;
    if (index < 0 || uint32_t(index) >= directory_->entryCount || !info) return zipBadArgument;
    // Comes before the cache test, so even a description answered from lastInfo_ ends a piecewise
    // read.
    endOpenEntry();
    if (index == lastInfoIndex_) {
        *info = lastInfo_;
        return zipOk;
    }
    if (moveTo(index) != 0) return zipFileError;
    ZipCentralInfo central;
    char name[maxDescribedName + 1];
    if (readCurrentEntryInfo(directory_, &central, name, maxDescribedName, nullptr, 0, nullptr, 0) != 0 ||
        central.zip64Missing)
        return zipFileError;
    // A caller sizes its buffer from the description: a size the description can't hold is
    // refused, never handed out as a placeholder.
    if (!centralSizesUsable(central)) return zipTooLarge;
    uint64_t extraOffset;
    uint32_t extraLength, nameExtra;
    if (checkLocalHeader(directory_, &nameExtra, &extraOffset, &extraLength) != 0)
        return zipLocalHeaderMismatch;
    std::vector<uint8_t> extra(extraLength);
    // The extra field's offset counts from the archive's start, so bytesBefore is added to get a
    // position in the source. An empty field is not read at all.
    if (byteSourceSeek(directory_->source, int64_t(extraOffset + directory_->bytesBefore), 0) != 0 ||
        (extraLength && byteSourceRead(directory_->source, extra.data(), extraLength, 1) != 1))
        return zipExtraFieldError;

    ZipEntryInfo e;
    e.index = index;
    std::u16string wide = utf8ToWide(name, std::strlen(name));
    // Leaves the last of the 260 units for the terminator. Cutting before the cleaning means that
    // the name checked is exactly the name handed out.
    if (wide.size() >= zipMaxWideName) wide.resize(zipMaxWideName - 1);
    if (!cleanEntryName(wide)) return zipFileError;
    std::memcpy(e.name, wide.data(), wide.size() * sizeof(char16_t));
    e.name[wide.size()] = 0;
    e.attributes = attributesOf(central);
    e.compressedSize = uint32_t(central.compressedSize);
    e.uncompressedSize = uint32_t(central.uncompressedSize);
    uint64_t stamp = zipTimeSource().localToUtc(dosStampToFileTime(central.dosStamp));
    // The DOS stamp serves as the default for all three times; readTimeStamps then replaces those
    // the extra field holds.
    e.accessTime = e.creationTime = e.modificationTime = stamp;
    readTimeStamps(extra.data(), extraLength, e);
    // Cached only once every step has succeeded, so a failed description is never served from
    // here.
    lastInfo_ = e;
    lastInfoIndex_ = index;
    *info = e;
    return zipOk;
}

ZipResult ZipReader::extract(int32_t index, void* target, uint32_t length, int32_t kind) {
    if (!directory_) return zipInUse;
    if (index < 0) return zipBadArgument;
    if (kind == zipSourceKindHandle || kind == zipSourceKindFile) return extractToFile(index, target, kind);
    if (kind != zipSourceKindMemory || (!target && length)) return zipBadArgument;
    // The same index as last time continues the open stream; another one starts afresh. A 10-byte
    // entry read through a 4-byte buffer gives zipMoreData twice, then zipOk. The size of the last
    // piece isn't returned: the caller derives it from uncompressedSize, here 10 - 8 = 2.
    if (index != openEntry_) {
        endOpenEntry();
        if (uint32_t(index) >= directory_->entryCount) return zipBadArgument;
        // Starting again from byte 0 would hand the caller's loop the first bytes twice.
        if (interrupted_.erase(index)) return zipDataError;
        if (moveTo(index) != 0) return zipDataError;
        if (beginEntryRead(directory_, hasPassword_ ? password_.c_str() : nullptr) != 0) return zipDataError;
        openEntry_ = index;
    }
    bool ended = false;
    int32_t n = readEntryData(directory_, static_cast<uint8_t*>(target), length, &ended);
    if (n < 0) {
        abandonOpenEntry();
        return n == zipWrongPassword ? zipBadPassword : zipDataError;
    }
    if (ended) {
        // Taken before endEntryRead, which ends the stream it is read from.
        const bool complete = directory_->stream->uncompressedLeft == 0;
        int r = endEntryRead(directory_);
        openEntry_ = -1;
        openEntryDelivered_ = false;
        if (!complete) return zipDataError;
        return r == zipCrcMismatch ? zipCrcError : zipOk;
    }
    if (uint32_t(n) == length) {
        // A call with an empty buffer opens the entry but delivers nothing, so ending the read
        // after it doesn't count as an interruption.
        if (n > 0) openEntryDelivered_ = true;
        return zipMoreData;  // an empty buffer, too, is "full"
    }
    // The data stopped before the entry's size was reached.
    abandonOpenEntry();
    return zipDataError;
}

ZipResult ZipReader::extractToFile(int32_t index, void* target, int32_t kind) {
    endOpenEntry();
    if (uint32_t(index) >= directory_->entryCount || !target) return zipBadArgument;
    ZipEntryInfo info;
    ZipResult r = getEntry(index, &info);
    if (r) return r;
    const bool folder = info.attributes & 0x10;
    int fd = -1;
    bool ownsFd = false;
    std::string targetPath, partPath;
    if (kind == zipSourceKindFile) {
        const auto* wideTarget = static_cast<const char16_t*>(target);
        std::u16string path(wideTarget, wideLength(wideTarget));
        const bool absolute = isAbsolute(path);
        std::string utf8 = wideToUtf8(path.data(), path.size());
        const std::string root = absolute ? std::string() : rootFolder_;
        if (folder) return createFolderPath(root, utf8) ? zipOk : zipFileError;
        size_t cut = utf8.find_last_of("/\\");
        // Keeps its trailing separator, which is dropped in the call below: "a/b/c.txt" gives
        // "a/b/" and then "a/b".
        std::string folderPart = cut == std::string::npos ? std::string() : utf8.substr(0, cut + 1);
        if (!folderPart.empty() && !createFolderPath(root, folderPart.substr(0, folderPart.size() - 1)))
            return zipFileError;
        targetPath = root + utf8;
        // Mode 0444 doesn't hinder the writes below, because permissions are checked when a file
        // is opened and this descriptor was opened for writing as it was created.
        fd = createPartFile(targetPath, (info.attributes & 1) ? 0444 : 0644, partPath);
        if (fd < 0) return zipFileError;
        ownsFd = true;
    } else {
        // A folder has no bytes to write to a descriptor, so there is nothing to do.
        if (folder) return zipOk;
        fd = *static_cast<const int*>(target);
        if (fd < 0) return zipFileError;
    }
    // The cursor is moved again because getEntry doesn't touch it when it answers from its cache.
    if (moveTo(index) != 0 || beginEntryRead(directory_, hasPassword_ ? password_.c_str() : nullptr) != 0) {
        if (ownsFd) {
            ::close(fd);
            ::unlink(partPath.c_str());
        }
        return zipDataError;
    }
    if (extractionBuffer_.empty()) extractionBuffer_.resize(zipInputBufferSize);
    // The result for each exit from the loop that sets no other: a failed read, or data that stops
    // early.
    r = zipDataError;
    for (;;) {
        bool ended = false;
        int32_t n = readEntryData(directory_, extractionBuffer_.data(), zipInputBufferSize, &ended);
        if (n == zipWrongPassword) {
            r = zipBadPassword;
            break;
        }
        if (n < 0) break;
        uint32_t done = 0;
        // write may take fewer bytes than offered: if 10000 of 16384 are accepted, the next round
        // offers the other 6384.
        while (done < uint32_t(n)) {
            ssize_t w = ::write(fd, extractionBuffer_.data() + done, size_t(n) - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += uint32_t(w);
        }
        if (done != uint32_t(n)) {
            r = zipWriteError;
            break;
        }
        // Tested after the write, since the read that ends the entry can also deliver its last
        // bytes.
        if (ended) {
            bool complete = directory_->stream->uncompressedLeft == 0;
            int crc = endEntryRead(directory_);
            r = !complete ? zipDataError : crc == zipCrcMismatch ? zipCrcError : zipOk;
            auto toTimespec = [](uint64_t fileTime) {
                struct timespec t{};
                int64_t ticks = int64_t(fileTime - zipUnixEpochFileTime);
                t.tv_sec = time_t(ticks / 10000000);
                t.tv_nsec = long(ticks % 10000000) * 100;
                // Division truncates toward zero, so times before 1970 leave a negative remainder:
                // -1 tick gives 0 s and -100 ns, which becomes -1 s and 999999900 ns.
                if (t.tv_nsec < 0) t.tv_nsec += 1000000000, t.tv_sec--;
                return t;
            };
            // Set after the last write, which would otherwise change the modification time again.
            struct timespec times[2] = {toTimespec(info.accessTime), toTimespec(info.modificationTime)};
            ::futimens(fd, times);
            break;
        }
        // No data and no end means no progress; without this the loop would never finish.
        if (n == 0) break;
    }
    if (ownsFd) {
        // close can report a write error that was held back until then. It replaces only a
        // success, so an earlier failure keeps its own code.
        if (::close(fd) != 0 && r == zipOk) r = zipWriteError;
        // A file under the target's name is the whole entry, its CRC-32 checked: a failed
        // extraction leaves none, and an older file there stays as it was.
        if (r == zipOk && ::rename(partPath.c_str(), targetPath.c_str()) != 0) r = zipFileError;
        if (r != zipOk) ::unlink(partPath.c_str());
    }
    endOpenEntry();
    return r;
}

ZipResult ZipReader::close() {
    // Must come first: it needs the directory, and it may add to interrupted_, which is cleared
    // next.
    endOpenEntry();
    interrupted_.clear();
    if (directory_) closeDirectory(directory_);
    directory_ = nullptr;
    lastInfoIndex_ = -1;
    return zipOk;
}

// The handle interface.

namespace {

// Sets r on every path. The kind is compared before the cast because static_cast itself checks
// nothing.
ZipReader* readerOf(ZipHandle* handle, ZipResult& r) {
    if (!handle) {
        r = zipBadArgument;
        return nullptr;
    }
    if (handle->kind != zipReaderHandleKind) {
        r = zipWrongHandleKind;
        return nullptr;
    }
    r = zipOk;
    return static_cast<ZipReader*>(handle->object);
}

}  // namespace

ZipHandle* openArchiveReader(const void* target, uint32_t length, int32_t kind, const char* password) {
    auto* reader = new (std::nothrow) ZipReader;
    if (!reader) {
        unzipLastResult = zipDataError;
        return nullptr;
    }
    reader->setPassword(password);
    ZipResult r = reader->open(target, length, kind);
    if (r) {
        delete reader;
        unzipLastResult = r;
        return nullptr;
    }
    // From here the handle owns the reader, and closeArchiveReader deletes both.
    auto* handle = new (std::nothrow) ZipHandle{zipReaderHandleKind, reader};
    if (!handle) {
        delete reader;
        unzipLastResult = zipDataError;
        return nullptr;
    }
    unzipLastResult = zipOk;
    return handle;
}

ZipHandle* openMemoryArchive(const void* data, uint32_t length, const char* password) {
    return openArchiveReader(data, length, zipSourceKindMemory, password);
}

ZipResult findArchiveEntry(ZipHandle* handle, const char16_t* name, bool ignoreCase, int32_t* index,
                           ZipEntryInfo* info) {
    ZipResult r;
    ZipReader* reader = readerOf(handle, r);
    if (reader) r = reader->find(name, ignoreCase, index, info);
    return unzipLastResult = r;
}

ZipResult extractArchiveEntry(ZipHandle* handle, int32_t index, void* target, uint32_t length,
                              int32_t kind) {
    ZipResult r;
    ZipReader* reader = readerOf(handle, r);
    if (reader) r = reader->extract(index, target, length, kind);
    return unzipLastResult = r;
}

ZipResult extractArchiveEntryToMemory(ZipHandle* handle, int32_t index, void* buffer, uint32_t length) {
    return extractArchiveEntry(handle, index, buffer, length, zipSourceKindMemory);
}

ZipResult closeArchiveReader(ZipHandle* handle) {
    ZipResult r;
    ZipReader* reader = readerOf(handle, r);
    // A handle that is refused is not deleted.
    if (!reader) return unzipLastResult = r;
    r = reader->close();
    // The destructor calls close again, which finds no directory and does nothing more.
    delete reader;
    delete handle;
    return unzipLastResult = r;
}
