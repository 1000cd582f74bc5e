// Archive bytes from outside: open, find, describe every index and extract every entry into a
// large and a small buffer. Nothing may be read or written outside the buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive/zip_reader.h"

namespace {

void extractAll(ZipHandle* h, int32_t index, uint32_t size) {
    std::vector<uint8_t> buffer(size);
    for (int calls = 0; calls < 400; calls++) {
        if (extractArchiveEntryToMemory(h, index, buffer.data(), size) != zipMoreData) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact-size copy, so any read past the archive's last byte is caught.
    std::vector<uint8_t> bytes(data, data + size);
    const char* password = size && (bytes[size - 1] & 1) ? "pw" : "";
    ZipHandle* h = openMemoryArchive(bytes.data(), uint32_t(size), password);
    if (!h) return 0;
    int32_t index = 0;
    ZipEntryInfo info;
    findArchiveEntry(h, u"fsm", false, &index, &info);
    const int32_t found = index;
    findArchiveEntry(h, u"FSM", true, &index, &info);
    auto* reader = static_cast<ZipReader*>(h->object);
    const int32_t count = reader->entryCount();
    const int32_t described = count < 64 ? count : 64;
    for (int32_t i = -1; i <= described; i++) {
        if (reader->getEntry(i, &info) == zipOk && (info.index != i || info.name[zipMaxWideName - 1] != 0))
            std::abort();
    }
    const int32_t extracted = count < 8 ? count : 8;
    for (int32_t i = 0; i < extracted; i++) {
        extractAll(h, i, 331070);
        extractAll(h, i, 1024);
    }
    extractAll(h, found, 331070);
    // A piecewise read ended by another call must never go on as if nothing happened.
    if (count > 0) {
        std::vector<uint8_t> piece(64);
        if (extractArchiveEntryToMemory(h, 0, piece.data(), uint32_t(piece.size())) == zipMoreData) {
            reader->getEntry(count - 1, &info);
            if (extractArchiveEntryToMemory(h, 0, piece.data(), uint32_t(piece.size())) != zipDataError)
                std::abort();
        }
    }
    extractAll(h, -1, 16);
    extractAll(h, count, 16);
    closeArchiveReader(h);
    return 0;
}
