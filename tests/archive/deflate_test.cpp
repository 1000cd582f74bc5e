#include <cstring>
#include <memory>

#include <zlib.h>

#include "archive/deflate_compressor.h"
#include "tests/archive/archive_test_support.h"

namespace {

std::vector<uint8_t> inflateRaw(const std::vector<uint8_t>& in, size_t expected, int* status) {
    std::vector<uint8_t> out(expected + 64);
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    *status = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    if (z.avail_in != 0) *status = Z_DATA_ERROR;  // trailing garbage
    inflateEnd(&z);
    return out;
}

std::vector<uint8_t> content(int kind, size_t n) {
    switch (kind) {
    case 0: return std::vector<uint8_t>(n, 0);
    case 1: {
        std::vector<uint8_t> v(n, 0);
        for (size_t i = 0; i < n; i += 2) v[i] = 2;
        return v;
    }
    case 2: return archive_test::textBytes(n);
    case 3: return archive_test::randomBytes(n, uint32_t(n));
    default: {
        // Random blocks repeated at the edge of the match distance.
        std::vector<uint8_t> v = archive_test::randomBytes(n, 99);
        for (size_t i = 32507; i < n; i++) v[i] = v[i - (i / 1000 % 2 ? 32506 : 32507)];
        return v;
    }
    }
}

}  // namespace

// Every length near the window's edges, every kind of content, several read sizes and levels:
// the stream inflates to the input, stays near the stored size, and never reads past its data
// (the sanitizers see to that for lengths such as 65,400 where the window does not slide).
TEST(DeflateCompressor, RoundTripsAcrossSizesContentsAndReadSizes) {
    const size_t sizes[] = {0, 1, 3, 258, 259, 32767, 32768, 65274, 65275, 65400, 65535, 65536,
                            65537, 98303, 98304, 98305, 331070};
    for (size_t size : sizes) {
        for (int kind = 0; kind < 5; kind++) {
            std::vector<uint8_t> in = content(kind, size);
            for (int32_t level : {1, 5, 8}) {
                for (uint32_t readSize : {65536u, 4093u, 7u}) {
                    if (readSize == 7 && size > 70000) continue;
                    auto out = deflateBuffer(in.data(), in.size(), level, readSize);
                    int status;
                    auto back = inflateRaw(out, in.size(), &status);
                    ASSERT_EQ(status, Z_STREAM_END) << size << " kind " << kind << " level " << level;
                    ASSERT_EQ(back, in) << size << " kind " << kind << " level " << level;
                    // Never more than the stored form: 5 bytes per block of up to 65,535 bytes.
                    EXPECT_LE(out.size(), size + 5 * (size / 16383 + 1) + 2);
                }
            }
        }
    }
}

TEST(DeflateCompressor, CompressesTheGameScriptAndRandomData) {
    std::vector<uint8_t> yield = content(1, 331070);
    auto out = deflateBuffer(yield.data(), yield.size(), 8);
    EXPECT_LT(out.size(), 1000u);
    std::vector<uint8_t> script = archive_test::inputScript(3, true);
    auto scriptOut = deflateBuffer(script.data(), script.size(), 8);
    int status;
    EXPECT_EQ(inflateRaw(scriptOut, script.size(), &status), script);
    // Compare with zlib at the same level: within a couple of percent.
    uLongf zlibSize = compressBound(uLong(script.size()));
    std::vector<uint8_t> zbuf(zlibSize);
    ASSERT_EQ(compress2(zbuf.data(), &zlibSize, script.data(), uLong(script.size()), 8), Z_OK);
    EXPECT_LT(double(scriptOut.size()), double(zlibSize - 6) * 1.02);
    std::vector<uint8_t> random = content(3, 331070);
    auto randomOut = deflateBuffer(random.data(), random.size(), 8);
    EXPECT_LE(randomOut.size(), random.size() + 5 * 21 + 2);
}

TEST(DeflateCompressor, LevelFlags) {
    const struct {
        int32_t level;
        uint16_t flag;
    } cases[] = {{1, 4}, {2, 4}, {3, 0}, {5, 0}, {8, 2}, {9, 2}};
    uint8_t data[10] = {1, 2, 3};
    for (const auto& c : cases) {
        uint16_t flags = 8;
        deflateBuffer(data, sizeof data, c.level, 65536, &flags);
        EXPECT_EQ(flags, 8 | c.flag) << c.level;
    }
}

namespace {

// A sink that takes its first `capacity` bytes and refuses the rest, like a full memory archive.
struct RefusingSink {
    std::vector<uint8_t> input;
    size_t position = 0;
    size_t capacity = 0;
    std::vector<uint8_t> taken;
    static int32_t read(void* owner, uint8_t* buf, uint32_t n) {
        auto* s = static_cast<RefusingSink*>(owner);
        size_t take = std::min<size_t>(n, s->input.size() - s->position);
        std::memcpy(buf, s->input.data() + s->position, take);
        s->position += take;
        return int32_t(take);
    }
    static void flush(void* owner, const uint8_t* bytes, uint32_t* fill) {
        auto* s = static_cast<RefusingSink*>(owner);
        if (s->taken.size() + *fill > s->capacity) return;  // refused: fill stays
        s->taken.insert(s->taken.end(), bytes, bytes + *fill);
        *fill = 0;
    }
};

// Runs one entry through c the way the zip writer does, at level 8.
uint32_t compressEntry(DeflateCompressor& c, RefusingSink& sink, uint8_t* buffer, uint32_t size) {
    c.windowSize = 0;
    c.owner = &sink;
    c.read = RefusingSink::read;
    c.flush = RefusingSink::flush;
    uint16_t flags = 0;
    c.startBitWriter(buffer, size, true);
    c.initTrees();
    c.startMatcher(8, &flags);
    return c.compressLazy();
}

}  // namespace

TEST(DeflateCompressor, RefusedFlushesAreDroppedNotOverrun) {
    for (int kind : {2, 3}) {
        RefusingSink sink;
        sink.input = content(kind, 200000);
        sink.capacity = 20000;
        auto c = std::make_unique<DeflateCompressor>();
        // A guard zone after the output buffer shows any overrun even without the sanitizers.
        std::vector<uint8_t> buffer(16384 + 64, 0xA5);
        ASSERT_TRUE(c->init());
        uint32_t produced = compressEntry(*c, sink, buffer.data(), 16384);
        EXPECT_TRUE(c->outputLost());
        EXPECT_LE(sink.taken.size(), sink.capacity);
        EXPECT_GT(produced, sink.capacity);  // still counted
        for (size_t i = 16384; i < buffer.size(); i++) ASSERT_EQ(buffer[i], 0xA5) << i;
    }
}

TEST(DeflateCompressor, StateIsReusedAcrossEntries) {
    auto c = std::make_unique<DeflateCompressor>();
    ASSERT_TRUE(c->init());
    uint8_t buffer[16384];
    for (int kind : {3, 1, 2, 0}) {
        RefusingSink sink;
        sink.input = content(kind, 70000 + kind * 1000);
        sink.capacity = 1 << 30;
        const uint32_t produced = compressEntry(*c, sink, buffer, sizeof buffer);
        EXPECT_EQ(produced, sink.taken.size());
        int status;
        EXPECT_EQ(inflateRaw(sink.taken, sink.input.size(), &status), sink.input) << kind;
    }
}

// An input that ends in the window's upper half doesn't slide it. Its last bytes repeat an early
// block that was followed by zeros, and the window still holds zeros from the previous entry: a
// compare that ran on to 258 bytes would leave the input (and the window).
TEST(DeflateCompressor, MatchesNeverRunPastTheInput) {
    auto c = std::make_unique<DeflateCompressor>();
    ASSERT_TRUE(c->init());
    uint8_t buffer[16384];
    std::vector<uint8_t> tail = archive_test::randomBytes(65400, 21);
    std::fill(tail.begin() + 40100, tail.begin() + 40500, 0);
    std::copy(tail.begin() + 40000, tail.begin() + 40100, tail.end() - 100);
    for (const std::vector<uint8_t>& input : {std::vector<uint8_t>(65536, 0), tail}) {
        RefusingSink sink;
        sink.input = input;
        sink.capacity = 1 << 30;
        compressEntry(*c, sink, buffer, sizeof buffer);
        int status;
        EXPECT_EQ(inflateRaw(sink.taken, input.size(), &status), input);
    }
}
