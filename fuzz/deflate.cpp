// Arbitrary bytes through the compressor with arbitrary read sizes and levels: zlib must inflate
// the stream back to the input. Then the same bytes through a small memory archive: a full archive
// is an error and never a length past its buffer; a complete one reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

#include "archive/deflate_compressor.h"
#include "archive/zip_reader.h"
#include "archive/zip_writer.h"

namespace {

// The owner behind both callbacks: readVaried advances position and state, flushAll appends to
// out.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t position;
    uint32_t state;
    std::vector<uint8_t> out;
};

int32_t readVaried(void* owner, uint8_t* buffer, uint32_t n) {
    auto* in = static_cast<Input*>(owner);
    in->state = in->state * 1103515245u + 12345u;
    // Asks for 1-300 bytes, or for 1-65536 when bit 8 of the state is set, since the shifted state
    // never exceeds 65535. The request is then cut to the buffer and to what is left, so the end
    // of the input gives 0.
    uint32_t want = 1 + (in->state >> 16) % (in->state & 0x100 ? 70000 : 300);
    if (want > n) want = n;
    size_t left = in->size - in->position;
    if (want > left) want = uint32_t(left);
    if (want) std::memcpy(buffer, in->data + in->position, want);
    in->position += want;
    return int32_t(want);
}

void flushAll(void* owner, const uint8_t* bytes, uint32_t* fill) {
    auto* in = static_cast<Input*>(owner);
    // Collects the compressed bytes, then sets the fill count to 0 to mark the buffer as emptied.
    in->out.insert(in->out.end(), bytes, bytes + *fill);
    *fill = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first three bytes are settings, so an input of exactly three tests an empty payload.
    if (size < 3 || size > 400000) return 0;
    // Gives levels 1-9: a byte of 9 gives 1, 255 gives 4.
    const int32_t level = 1 + data[0] % 9;
    const uint32_t seed = data[1] | (uint32_t(data[2]) << 8);
    std::vector<uint8_t> payload(data + 3, data + size);

    // Kept from one input to the next, so the setup below must run for each input.
    static std::unique_ptr<DeflateCompressor> compressor(new DeflateCompressor);
    static uint8_t transfer[16384];
    Input in{payload.data(), payload.size(), 0, seed, {}};
    DeflateCompressor& c = *compressor;
    c.init();
    c.windowSize = 0;
    c.owner = &in;
    c.read = readVaried;
    c.flush = flushAll;
    uint16_t flags = 0;
    c.startBitWriter(transfer, sizeof transfer, true);
    c.initTrees();
    c.startMatcher(level, &flags);
    // The returned total must match the bytes the flush callback really received.
    if (c.compressLazy() != in.out.size()) std::abort();

    // The spare byte lets a stream that inflates to too much show up in total_out, and keeps the
    // buffer non-empty for an empty payload.
    std::vector<uint8_t> back(payload.size() + 1);
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or checksum, and a 32 KB
    // window.
    inflateInit2(&z, -15);
    z.next_in = in.out.data();
    z.avail_in = uInt(in.out.size());
    z.next_out = back.data();
    z.avail_out = uInt(back.size());
    int r = inflate(&z, Z_FINISH);
    // Requiring avail_in to be 0 also catches stray bytes after the end of the stream.
    bool same = r == Z_STREAM_END && z.total_out == payload.size() && z.avail_in == 0 &&
                (payload.empty() || std::memcmp(back.data(), payload.data(), payload.size()) == 0);
    inflateEnd(&z);
    if (!same) std::abort();

    if (payload.empty()) return 0;
    // Gives 60-6059 bytes, while the payload can reach nearly 400000, so full archives come up as
    // well as complete ones.
    const uint32_t capacity = 60 + seed % 6000;
    ZipHandle* w = createMemoryArchive(nullptr, capacity, seed & 1 ? "pw" : "");
    ZipResult added = addArchiveEntryFromMemory(w, u"fsm", payload.data(), uint32_t(payload.size()));
    const uint8_t* start = nullptr;
    uint32_t length = 0;
    ZipResult got = getArchiveBytes(w, &start, &length);
    // Checked whether or not the add succeeded; length starts at 0 in case the call leaves it
    // alone.
    if (length >= capacity) std::abort();
    if (added == zipOk && got == zipOk) {
        // The reader gets a copy of exactly length bytes, apart from the writer's own buffer.
        std::vector<uint8_t> archive(start, start + length);
        ZipHandle* h = openMemoryArchive(archive.data(), length, seed & 1 ? "pw" : "");
        if (!h) std::abort();
        std::vector<uint8_t> out(payload.size());
        if (extractArchiveEntryToMemory(h, 0, out.data(), uint32_t(out.size())) != zipOk || out != payload)
            std::abort();
        closeArchiveReader(h);
    } else if (got == zipOk) {
        std::abort();  // a failed add must not look like a good archive
    }
    closeArchiveWriter(w);
    return 0;
}
