/*
 * Turns a stream of bytes into Deflate blocks, pulling input and pushing output through two
 * callbacks that share one owner pointer. The matcher walks a window, finds repeats through hash
 * chains and hands literals and matches to recordSymbol, which buffers them and counts their
 * frequencies. When a block is full, flushCurrentBlock builds Huffman trees from those counts,
 * picks the smallest encoding, replays the buffered symbols through the bit writer and resets the
 * counts. The order is init, startBitWriter, initTrees, startMatcher, compressLazy, as
 * deflateBuffer does it; owner, read and flush must be set before startMatcher, which reads at
 * once.
 */
#include "archive/deflate_compressor.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Indexed by length code. Code 8, with one extra bit, covers stored lengths 8 and 9, which are
// real lengths 11 and 12 because lengths are kept minus 3.
constexpr uint8_t extraLengthBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by distance code. From code 16 on there are at least 7 extra bits, so all distances
// sharing dist >> 7 share a code; distanceCode and initTrees rely on that.
constexpr uint8_t extraDistanceBits[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t extraBitLengthBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
// Lengths of the bit-length tree go out in this order. Those least likely to be used come last, so
// buildBitLengthTree can cut trailing zeros.
constexpr uint8_t bitLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr int repeat3To6 = 16;
constexpr int zeros3To10 = 17;
constexpr int zeros11To138 = 18;

// Huffman codes are read from their top bit, while sendBits puts the lowest bit out first, so
// codes are stored mirrored: 110 with length 3 becomes 011. The loop shifts once too often and the
// return undoes it. Length must be at least 1.
uint16_t reverseBits(uint32_t code, int length) {
    uint32_t r = 0;
    do {
        r |= code & 1;
        code >>= 1;
        r <<= 1;
    } while (--length > 0);
    return uint16_t(r >> 1);
}

}  // namespace

// Columns follow LevelParameters. Levels 1 to 3 take the greedy path, where the second column is
// instead the longest match whose inner positions are still hashed. startMatcher clamps to 1-9, so
// it does not pick row 0.
const DeflateCompressor::LevelParameters DeflateCompressor::compressionLevels[10] = {
    {0, 0, 0, 0},     {4, 4, 8, 4},       {4, 5, 16, 8},      {4, 6, 32, 32},
    {4, 4, 16, 16},   {8, 16, 32, 32},    {8, 16, 128, 128},  {8, 32, 128, 256},
    {32, 128, 258, 1024}, {32, 258, 258, 4096},
};

bool DeflateCompressor::init() {
    if (!windowStorage_) {
        windowStorage_.reset(new (std::nothrow) uint8_t[2 * windowHalf + windowSlack]);
        if (!windowStorage_) return false;
        window_ = windowStorage_.get();
    }
    // Chain links are only followed from inserted positions; clearing them once keeps the slide
    // from reading indeterminate values.
    std::memset(prev_, 0, sizeof prev_);
    // The descriptors point into this object's own arrays, so the object must stay where it is
    // after init. Extra bits start at symbol 257 for lengths and at 0 for the other two trees;
    // buildTree fills in the trailing maxCode.
    lDesc_ = {{ltFreq_, ltCode_, ltLen_, ltDad_}, staticLtreeLen_, extraLengthBits, literals + 1,
              lCodes, maxBits, 0};
    dDesc_ = {{dtFreq_, dtCode_, dtLen_, dtDad_}, staticDtreeLen_, extraDistanceBits, 0, dCodes,
              maxBits, 0};
    blDesc_ = {{blFreq_, blCode_, blLen_, blDad_}, nullptr, extraBitLengthBits, 0, blCodes,
               maxBlBits, 0};
    return true;
}

// The buffer is borrowed, not owned, and must hold at least 4 bytes, since putWord writes a whole
// word after flushing.
void DeflateCompressor::startBitWriter(uint8_t* buffer, uint32_t size, bool flushEvery) {
    out_ = buffer;
    outSize_ = size;
    fill_ = 0;
    flushEvery_ = flushEvery;
    bitBuffer_ = 0;
    bitCount_ = 0;
    totalBytes_ = 0;
    outputLost_ = false;
}

void DeflateCompressor::initTrees() {
    if (!tablesBuilt_) {
        int length = 0, code;
        for (code = 0; code < lengthCodes - 1; code++) {
            // Lengths are stored minus 3, so 0 to 255 stands for 3 to 258 and fits the 256-entry
            // table.
            baseLength_[code] = length;
            for (int n = 0; n < (1 << extraLengthBits[code]); n++) lengthCode_[length++] = uint8_t(code);
        }
        // Length 258 has a code of its own, overriding the last entry of code 27's range.
        lengthCode_[length - 1] = uint8_t(code);
        baseLength_[lengthCodes - 1] = 0;
        int dist = 0;
        for (code = 0; code < 16; code++) {
            baseDist_[code] = dist;
            for (int n = 0; n < (1 << extraDistanceBits[code]); n++) distCode_[dist++] = uint8_t(code);
        }
        // The first 16 codes cover distances 0 to 255 (stored minus 1), leaving dist at 256. From
        // here it counts in steps of 128, so it becomes 2 and code 16 lands at index 258, covering
        // 256 to 383.
        dist >>= 7;
        for (; code < dCodes; code++) {
            baseDist_[code] = dist << 7;
            for (int n = 0; n < (1 << (extraDistanceBits[code] - 7)); n++)
                distCode_[256 + dist++] = uint8_t(code);
        }
        // The fixed code spans 288 symbols although the last two are not sent. They must be
        // counted, because the 9-bit codes are numbered after all the 8-bit ones.
        uint16_t count[maxBits + 1] = {};
        int n = 0;
        while (n <= 143) staticLtreeLen_[n++] = 8, count[8]++;
        while (n <= 255) staticLtreeLen_[n++] = 9, count[9]++;
        while (n <= 279) staticLtreeLen_[n++] = 7, count[7]++;
        while (n <= 287) staticLtreeLen_[n++] = 8, count[8]++;
        generateCodes({nullptr, staticLtreeCode_, staticLtreeLen_, nullptr}, lCodes + 1, count);
        for (n = 0; n < dCodes; n++) {
            staticDtreeLen_[n] = 5;
            staticDtreeCode_[n] = reverseBits(uint32_t(n), 5);
        }
        tablesBuilt_ = true;
    }
    startBlock();
}

// Clearing the leaf frequencies is enough, since buildTree overwrites those of the inner nodes.
// The end symbol starts at 1 because compressBlock sends it once per block.
void DeflateCompressor::startBlock() {
    std::memset(ltFreq_, 0, sizeof(uint16_t) * lCodes);
    std::memset(dtFreq_, 0, sizeof(uint16_t) * dCodes);
    std::memset(blFreq_, 0, sizeof(uint16_t) * blCodes);
    ltFreq_[endBlock] = 1;
    optimalLength_ = staticLength_ = 0;
    lastLiteral_ = lastDistance_ = lastFlags_ = 0;
    flags_ = 0;
    flagBit_ = 1;
}

void DeflateCompressor::startMatcher(int32_t newLevel, uint16_t* flags) {
    if (newLevel < 1) newLevel = 1;
    if (newLevel > 9) newLevel = 9;
    level = newLevel;
    // Zero selects the full window and turns sliding on; with another size set beforehand,
    // sliding_ keeps its earlier value.
    if (windowSize == 0) {
        windowSize = 2 * windowHalf;
        sliding_ = true;
    }
    const LevelParameters& p = compressionLevels[level];
    goodMatch_ = p.goodLength;
    lazyMatch_ = p.lazyMatch;
    niceMatch_ = p.niceLength;
    maxChain_ = p.chainLength;
    if (flags) {
        if (level == 1 || level == 2) *flags |= 4;
        if (level >= 8) *flags |= 2;
    }
    // Zero in head_ and prev_ means the end of a chain, so position 0 is not offered as a match.
    std::memset(head_, 0, sizeof head_);
    // The hash restart in compressGreedy reads two bytes after a match, which at the end of the
    // input can lie beyond the last one; the slack gives them a known value.
    std::memset(window_ + windowSize, 0, windowSlack);
    position_ = 0;
    blockStart_ = 0;
    matchStart_ = 0;
    prevLength_ = minMatch - 1;
    endOfInput_ = false;
    lookahead_ = 0;
    int32_t n = read(owner, window_, windowSize);
    // Empty input leaves the lookahead at 0, so compressLazy goes straight to its final block: 3
    // header bits and a 7-bit end symbol, padded to two bytes.
    if (n <= 0) {
        endOfInput_ = true;
        lookahead_ = 0;
        return;
    }
    lookahead_ = uint32_t(n);
    while (lookahead_ < minLookahead && !endOfInput_) refillLookahead();
    // Primes the hash with two bytes; insertString adds the third. Three shifts of 5 bits fill the
    // 15-bit hash, so a fourth, older byte drops out by itself.
    hash_ = window_[0];
    hash_ = ((hash_ << hashShift) ^ window_[1]) & hashMask;
}

void DeflateCompressor::refillLookahead() {
    uint32_t more = windowSize - lookahead_ - position_;
    // Slides at position 65274 (32768 + 32506) or later. The position then lands at 32506 or more,
    // so a full maxDistance of history stays in the window.
    if (sliding_ && position_ >= windowHalf + maxDistance) {
        std::memcpy(window_, window_ + windowHalf, windowHalf);
        matchStart_ -= windowHalf;
        position_ -= windowHalf;
        // Goes negative when the block began in the half just discarded. emitBlock then may not
        // store the block raw, because its bytes are gone.
        blockStart_ -= int32_t(windowHalf);
        // Stored positions must move with the data. Those in the discarded half become 0, which
        // ends the chain there.
        for (uint32_t i = 0; i < hashSize; i++)
            head_[i] = head_[i] >= windowHalf ? uint16_t(head_[i] - windowHalf) : 0;
        for (uint32_t i = 0; i < windowHalf; i++)
            prev_[i] = prev_[i] >= windowHalf ? uint16_t(prev_[i] - windowHalf) : 0;
        more += windowHalf;
    }
    if (more == 0) {
        // Only an unslid window can fill up; treat it as the end rather than spin.
        endOfInput_ = true;
        return;
    }
    // New bytes go directly behind the unread ones. Zero or a negative result ends the input for
    // good, and a count above the request is capped.
    int32_t n = read(owner, window_ + position_ + lookahead_, more);
    if (n <= 0)
        endOfInput_ = true;
    else
        lookahead_ += uint32_t(n) > more ? more : uint32_t(n);
}

namespace {

// Copying avoids an unaligned access. The values are compared for equality only, so byte order
// does not matter.
inline uint16_t load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

// Walks the chain from newest to oldest for a match longer than bestLength. matchStart_ changes
// only when one is found; otherwise bestLength comes back unchanged, so callers must judge the
// result by its length.
uint32_t DeflateCompressor::findMatch(uint32_t chainHead, uint32_t bestLength, uint32_t niceLength) {
    uint32_t chain = maxChain_;
    // With a good match already in hand, a quarter of the effort is spent on beating it: at level
    // 9, 1024 candidates instead of 4096.
    if (prevLength_ >= goodMatch_) chain >>= 2;
    // Never compare past the input: near the end the window may not have slid.
    const uint32_t maxLength = lookahead_ < maxMatch ? lookahead_ : maxMatch;
    // Besides saving work, this keeps the two tail bytes loaded below inside the input.
    if (bestLength >= maxLength) return bestLength;
    if (niceLength > maxLength) niceLength = maxLength;
    const uint8_t* const window = window_;
    const uint16_t* const prev = prev_;
    const uint8_t* scan = window + position_;
    const uint8_t* scanEnd = scan + maxLength;
    const uint32_t limit = position_ > maxDistance ? position_ - maxDistance : 0;
    // The last two bytes of the best match so far reject most candidates at once.
    const uint16_t scanStart = load16(scan);
    // Covers the last byte of the best match and the one after it. A longer match must agree on
    // both, so this has to be reloaded whenever bestLength grows.
    uint16_t scanTail = load16(scan + bestLength - 1);
    uint32_t current = chainHead;
    uint32_t next;
    do {
        // The chain walk is bound by memory latency: start loading the next candidate early.
        next = prev[current & (windowHalf - 1)];
        __builtin_prefetch(window + next + bestLength - 1);
        const uint8_t* match = window + current;
        // In a do-while, continue jumps to the condition, so a rejected candidate still moves to
        // the next link and uses up one step of the chain.
        if (load16(match + bestLength - 1) != scanTail || load16(match) != scanStart) continue;
        {
            const uint8_t* s = scan + 2;
            const uint8_t* m = match + 2;
            while (s + 8 <= scanEnd) {
                uint64_t a, b;
                std::memcpy(&a, s, 8);
                std::memcpy(&b, m, 8);
                if (a != b) {
                    // The lowest set bit of the difference marks the first unequal byte, given
                    // little-endian loads: a difference of 0x50000 has 16 trailing zeros, so 2
                    // more bytes match.
                    s += __builtin_ctzll(a ^ b) >> 3;
                    goto compared;
                }
                s += 8;
                m += 8;
            }
            while (s < scanEnd && *s == *m) s++, m++;
        compared:
            const uint32_t length = uint32_t(s - scan);
            if (length > bestLength) {
                matchStart_ = current;
                bestLength = length;
                if (length >= niceLength) break;
                scanTail = load16(scan + bestLength - 1);
            }
        }
    } while ((current = next) > limit && --chain != 0);
    return bestLength;
}

// Distance 0 means a literal; otherwise literalOrLength is the match length minus 3, so 258 fits a
// byte as 255. Returns true when the caller should end the block, which it must do only after
// moving position_ past what was recorded.
bool DeflateCompressor::recordSymbol(uint32_t distance, uint32_t literalOrLength) {
    literalBuffer_[lastLiteral_++] = uint8_t(literalOrLength);
    if (distance == 0) {
        ltFreq_[literalOrLength]++;
    } else {
        distance--;
        ltFreq_[lengthCode_[literalOrLength] + literals + 1]++;
        dtFreq_[distanceCode(distance)]++;
        distanceBuffer_[lastDistance_++] = uint16_t(distance);
        // One bit per symbol, lowest first, tells compressBlock which entries are matches and so
        // also take a value from distanceBuffer_.
        flags_ |= flagBit_;
    }
    flagBit_ = uint8_t(flagBit_ << 1);
    if ((lastLiteral_ & 7) == 0) {
        flagBuffer_[lastFlags_++] = flags_;
        flags_ = 0;
        flagBit_ = 1;
    }
    if (level > 2 && (lastLiteral_ & 0xFFF) == 0) {
        // A block of mostly literals that codes well is cut early, so the next one can adapt.
        uint64_t outLength = uint64_t(lastLiteral_) * 8;
        // Input covered by the block so far, compared with a rough output estimate of 8 bits per
        // literal or length and 5 plus the extra bits per distance.
        uint32_t inLength = uint32_t(int32_t(position_) - blockStart_);
        for (int code = 0; code < dCodes; code++)
            outLength += uint64_t(dtFreq_[code]) * (5 + extraDistanceBits[code]);
        outLength >>= 3;
        if (lastDistance_ < lastLiteral_ / 2 && outLength < inLength / 2) return true;
    }
    // Stops one symbol short of a full buffer. At 32767 symbols lastFlags_ is 4095, the last index
    // of flagBuffer_, where emitBlock still writes the partial flag byte.
    return lastLiteral_ == litBufSize - 1 || lastDistance_ == distBufSize;
}

void DeflateCompressor::flushCurrentBlock(bool last) {
    emitBlock(blockStart_ >= 0, uint32_t(int32_t(position_) - blockStart_), last);
    blockStart_ = int32_t(position_);
}

void DeflateCompressor::emitBlock(bool haveBytes, uint32_t storedLength, bool last) {
    // Saves the flags of an unfinished group of eight; recordSymbol stores only complete groups.
    flagBuffer_[lastFlags_] = flags_;
    // Both trees must come first: they set the bit totals, and buildBitLengthTree then scans their
    // code lengths and adds the cost of sending them.
    buildTree(lDesc_);
    buildTree(dDesc_);
    int maxBlIndex = buildBitLengthTree();
    // The 3 is the block header and the 7 rounds up to whole bytes.
    uint32_t optimalBytes = (optimalLength_ + 3 + 7) >> 3;
    uint32_t staticBytes = (staticLength_ + 3 + 7) >> 3;
    if (staticBytes <= optimalBytes) optimalBytes = staticBytes;
    // Raw storage needs the bytes still in the window, a length that fits 16 bits, and a gain even
    // after 4 bytes for the length and its complement.
    if (haveBytes && storedLength <= 65535 && storedLength + 4 <= optimalBytes) {
        // The lowest header bit marks the last block and the next two give the type: 0 stored, 1
        // fixed, 2 dynamic, hence the 0, 2 and 4 in the three branches.
        sendBits(last ? 1u : 0u, 3);
        alignToByte();
        putByte(uint8_t(storedLength));
        putByte(uint8_t(storedLength >> 8));
        putByte(uint8_t(~storedLength));
        putByte(uint8_t(~storedLength >> 8));
        // The bytes go straight from the window, after what is already buffered.
        flushOutput();
        uint32_t fill = storedLength;
        if (fill) {
            flush(owner, window_ + blockStart_, &fill);
            if (fill != 0) outputLost_ = true;
        }
        totalBytes_ += storedLength;
    } else if (staticBytes == optimalBytes) {
        // A tie between the fixed and dynamic sizes ends up here, as the smaller size was copied
        // into optimalBytes above.
        sendBits(2u + (last ? 1u : 0u), 3);
        compressBlock(staticLtreeCode_, staticLtreeLen_, staticDtreeCode_, staticDtreeLen_);
    } else {
        sendBits(4u + (last ? 1u : 0u), 3);
        sendAllTrees(lDesc_.maxCode + 1, dDesc_.maxCode + 1, maxBlIndex + 1);
        compressBlock(ltCode_, ltLen_, dtCode_, dtLen_);
    }
    startBlock();
    if (last) alignToByte();
}

// Writes out the remaining bits, padding the last byte with zeros. With flushEvery_ set it also
// empties the buffer, which is how the tail of the final block reaches the sink.
void DeflateCompressor::alignToByte() {
    while (bitCount_ > 0) {
        putByte(uint8_t(bitBuffer_));
        bitBuffer_ >>= 8;
        bitCount_ = bitCount_ > 8 ? bitCount_ - 8 : 0;
    }
    bitBuffer_ = 0;
    if (flushEvery_) flushOutput();
}

void DeflateCompressor::flushOutput() {
    if (fill_ == 0) return;
    flush(owner, out_, &fill_);
    if (fill_ != 0) {
        // The sink refused: drop the bytes so the buffer never overflows; the owner has the error.
        outputLost_ = true;
        fill_ = 0;
    }
}

// Holds a match back for one position and sends it only if the next position has no longer one.
// With 3 bytes matching at p and 5 at p + 1, the byte at p goes out as a literal and the longer
// match waits in its turn.
uint32_t DeflateCompressor::compressLazy() {
    if (level <= 3) return compressGreedy();
    uint32_t chainHead = 0;
    bool matchAvailable = false;
    uint32_t matchLength = minMatch - 1;
    uint32_t prevMatch = 0;
    while (lookahead_ != 0) {
        chainHead = 0;
        if (lookahead_ >= minMatch) insertString(position_, chainHead);
        prevLength_ = matchLength;
        prevMatch = matchStart_;
        matchLength = minMatch - 1;
        // A previous match of lazyMatch_ bytes or more is taken without looking for a better one.
        if (chainHead != 0 && prevLength_ < lazyMatch_ && position_ - chainHead <= maxDistance) {
            matchLength = findMatch(chainHead, prevLength_, niceMatch_);
            if (matchLength > lookahead_) matchLength = lookahead_;
            // Beyond 4096 bytes back, a distance needs at least 11 extra bits on top of its code,
            // so a 3-byte match is unlikely to beat three literals.
            if (matchLength == minMatch && position_ - matchStart_ > tooFar) matchLength = minMatch - 1;
        }
        if (prevLength_ >= minMatch && matchLength <= prevLength_) {
            // Last position with three bytes left to hash; insertString must not go beyond it.
            const uint32_t maxInsert = position_ + lookahead_ - minMatch;
            // The match began one byte back, hence position_ - 1. For length 5 at 100, position_
            // is 101: the lookahead drops by 4, the loop hashes 102 to 104, and the final step
            // gives 105.
            bool endBlock = recordSymbol(position_ - 1 - prevMatch, prevLength_ - minMatch);
            lookahead_ -= prevLength_ - 1;
            uint32_t left = prevLength_ - 2;
            do {
                if (++position_ <= maxInsert) insertString(position_, chainHead);
            } while (--left != 0);
            matchAvailable = false;
            matchLength = minMatch - 1;
            position_++;
            if (endBlock) flushCurrentBlock(false);
        } else if (matchAvailable) {
            // The flush comes before the step because the byte at position_ is not recorded yet
            // and belongs to the next block.
            if (recordSymbol(0, window_[position_ - 1])) flushCurrentBlock(false);
            position_++;
            lookahead_--;
        } else {
            matchAvailable = true;
            position_++;
            lookahead_--;
        }
        while (lookahead_ < minLookahead && !endOfInput_) refillLookahead();
    }
    // The last byte may still be held back when the input runs out; without this it would be lost.
    if (matchAvailable) recordSymbol(0, window_[position_ - 1]);
    flushCurrentBlock(true);
    return totalBytes_;
}

// Takes a match as soon as it is found. prevLength_ stays at 2 throughout, so findMatch does not
// shorten its search here.
uint32_t DeflateCompressor::compressGreedy() {
    uint32_t chainHead = 0;
    uint32_t matchLength = 0;
    prevLength_ = minMatch - 1;
    while (lookahead_ != 0) {
        chainHead = 0;
        if (lookahead_ >= minMatch) insertString(position_, chainHead);
        matchLength = 0;
        if (chainHead != 0 && position_ - chainHead <= maxDistance) {
            matchLength = findMatch(chainHead, minMatch - 1, niceMatch_);
            if (matchLength > lookahead_) matchLength = lookahead_;
        }
        bool endBlock;
        if (matchLength >= minMatch) {
            endBlock = recordSymbol(position_ - matchStart_, matchLength - minMatch);
            lookahead_ -= matchLength;
            // Short matches get their inner positions hashed so later data can refer to them. Long
            // ones skip that for speed, and the rolling hash must then be restarted from the two
            // bytes at the new position.
            if (matchLength <= lazyMatch_ && lookahead_ >= minMatch) {
                matchLength--;
                do {
                    position_++;
                    insertString(position_, chainHead);
                } while (--matchLength != 0);
                position_++;
            } else {
                position_ += matchLength;
                hash_ = window_[position_];
                hash_ = ((hash_ << hashShift) ^ window_[position_ + 1]) & hashMask;
            }
        } else {
            endBlock = recordSymbol(0, window_[position_]);
            lookahead_--;
            position_++;
        }
        if (endBlock) flushCurrentBlock(false);
        while (lookahead_ < minLookahead && !endOfInput_) refillLookahead();
    }
    flushCurrentBlock(true);
    return totalBytes_;
}

// Huffman trees.

void DeflateCompressor::downHeap(const Tree& tree, int k) {
    // Sifts the node at k down a 1-based heap whose children sit at 2k and 2k + 1, so the least
    // frequent node comes to heap_[1].
    int v = heap_[k];
    int j = k << 1;
    // Equal frequencies are decided by the smaller depth, which keeps the tree shallow.
    auto smaller = [&](int n, int m) {
        return tree.freq[n] < tree.freq[m] || (tree.freq[n] == tree.freq[m] && depth_[n] <= depth_[m]);
    };
    while (j <= heapLength_) {
        if (j < heapLength_ && smaller(heap_[j + 1], heap_[j])) j++;
        if (smaller(v, heap_[j])) break;
        heap_[k] = heap_[j];
        k = j;
        j <<= 1;
    }
    heap_[k] = v;
}

void DeflateCompressor::buildTree(TreeDesc& desc) {
    const Tree& tree = desc.tree;
    const int elements = desc.elements;
    int maxCode = -1;
    heapLength_ = 0;
    // heap_ serves twice: the live heap grows from index 1, and finished nodes are stacked down
    // from the end. Read upwards from heapMax_, the stack gives parents before children.
    heapMax_ = heapSize;
    for (int n = 0; n < elements; n++) {
        if (tree.freq[n] != 0) {
            heap_[++heapLength_] = maxCode = n;
            depth_[n] = 0;
        } else {
            tree.len[n] = 0;
        }
    }
    // The code must have at least two symbols, even when fewer were used.
    while (heapLength_ < 2) {
        // A block without matches gets distance codes 0 and 1 here. Exactly two symbols result, of
        // 1 bit each, so the decrements below cancel the cost that generateBitLengths will add for
        // them.
        int node = heap_[++heapLength_] = maxCode < 2 ? ++maxCode : 0;
        tree.freq[node] = 1;
        depth_[node] = 0;
        optimalLength_--;
        if (desc.staticLen) staticLength_ -= desc.staticLen[node];
    }
    desc.maxCode = maxCode;
    for (int n = heapLength_ / 2; n >= 1; n--) downHeap(tree, n);
    // Inner nodes are numbered from elements upwards, so a number above maxCode tells them from
    // leaves later on.
    int node = elements;
    do {
        int n = heap_[1];
        heap_[1] = heap_[heapLength_--];
        downHeap(tree, 1);
        int m = heap_[1];
        heap_[--heapMax_] = n;
        heap_[--heapMax_] = m;
        tree.freq[node] = uint16_t(tree.freq[n] + tree.freq[m]);
        depth_[node] = uint8_t((depth_[n] >= depth_[m] ? depth_[n] : depth_[m]) + 1);
        tree.dad[n] = tree.dad[m] = uint16_t(node);
        heap_[1] = node++;
        downHeap(tree, 1);
    } while (heapLength_ >= 2);
    heap_[--heapMax_] = heap_[1];
    generateBitLengths(desc);
    generateCodes(tree, maxCode, countPerLength_);
}

void DeflateCompressor::generateBitLengths(TreeDesc& desc) {
    const Tree& tree = desc.tree;
    const int maxCode = desc.maxCode;
    const int maxLength = desc.maxLength;
    for (int bits = 0; bits <= maxBits; bits++) countPerLength_[bits] = 0;
    tree.len[heap_[heapMax_]] = 0;
    int overflow = 0;
    int h;
    // Starts after the root. A parent's length is already set when its children are reached, so
    // one pass is enough.
    for (h = heapMax_ + 1; h < heapSize; h++) {
        int n = heap_[h];
        int bits = tree.len[tree.dad[n]] + 1;
        if (bits > maxLength) bits = maxLength, overflow++;
        tree.len[n] = uint16_t(bits);
        if (n > maxCode) continue;
        countPerLength_[bits]++;
        int extra = n >= desc.extraBase ? desc.extraBits[n - desc.extraBase] : 0;
        uint32_t f = tree.freq[n];
        optimalLength_ += f * uint32_t(bits + extra);
        if (desc.staticLen) staticLength_ += f * uint32_t(desc.staticLen[n] + extra);
    }
    if (overflow == 0) return;
    // Some codes came out too long: move leaves down until the lengths fit, keeping the code complete.
    do {
        // Turns a leaf at the deepest level above the limit into an inner node holding itself and
        // one overlong leaf. That settles two overflowed nodes at a time.
        int bits = maxLength - 1;
        while (countPerLength_[bits] == 0) bits--;
        countPerLength_[bits]--;
        countPerLength_[bits + 1] += 2;
        countPerLength_[maxLength]--;
        overflow -= 2;
    } while (overflow > 0);
    h = heapSize;
    // Hands the corrected lengths out again, longest first to the least frequent leaves, which lie
    // at the end of heap_. Inner nodes are skipped without using up a count, and the bit total is
    // adjusted for changed lengths.
    for (int bits = maxLength; bits != 0; bits--) {
        int n = countPerLength_[bits];
        while (n != 0) {
            int m = heap_[--h];
            if (m > maxCode) continue;
            if (tree.len[m] != bits) {
                optimalLength_ += uint32_t((int64_t(bits) - tree.len[m]) * tree.freq[m]);
                tree.len[m] = uint16_t(bits);
            }
            n--;
        }
    }
}

void DeflateCompressor::generateCodes(const Tree& tree, int maxCode, const uint16_t* countPerLength) {
    uint16_t nextCode[maxBits + 1];
    uint32_t code = 0;
    for (int bits = 1; bits <= maxBits; bits++) {
        // Codes of one length are consecutive and follow the shorter ones. With one code of 1 bit,
        // one of 2 and two of 3, the first codes are 0, 10 and 110.
        code = (code + countPerLength[bits - 1]) << 1;
        nextCode[bits] = uint16_t(code);
    }
    for (int n = 0; n <= maxCode; n++) {
        int len = tree.len[n];
        if (len == 0) continue;
        tree.code[n] = reverseBits(nextCode[len]++, len);
    }
}

// Counts the symbols that sendTree will send for the run-length coded lengths. The two must split
// runs identically, or sendTree could need a symbol that was given no code.
void DeflateCompressor::scanTree(const Tree& tree, int maxCode) {
    int prevLen = -1;
    int nextLen = tree.len[0];
    int count = 0;
    int maxCount = 7, minCount = 4;
    if (nextLen == 0) maxCount = 138, minCount = 3;
    // Differs from any real length, so the final run ends at maxCode. sendTree relies on this
    // value still being in place.
    tree.len[maxCode + 1] = 0xFFFF;  // guard
    for (int n = 0; n <= maxCode; n++) {
        int curLen = nextLen;
        nextLen = tree.len[n + 1];
        if (++count < maxCount && curLen == nextLen) continue;
        if (count < minCount) {
            blFreq_[curLen] = uint16_t(blFreq_[curLen] + count);
        } else if (curLen != 0) {
            if (curLen != prevLen) blFreq_[curLen]++;
            blFreq_[repeat3To6]++;
        } else if (count <= 10) {
            blFreq_[zeros3To10]++;
        } else {
            blFreq_[zeros11To138]++;
        }
        count = 0;
        prevLen = curLen;
        if (nextLen == 0)
            maxCount = 138, minCount = 3;
        else if (curLen == nextLen)
            maxCount = 6, minCount = 3;
        else
            maxCount = 7, minCount = 4;
    }
}

void DeflateCompressor::sendTree(const Tree& tree, int maxCode) {
    int prevLen = -1;
    int nextLen = tree.len[0];
    int count = 0;
    int maxCount = 7, minCount = 4;
    if (nextLen == 0) maxCount = 138, minCount = 3;
    for (int n = 0; n <= maxCode; n++) {
        int curLen = nextLen;
        nextLen = tree.len[n + 1];
        if (++count < maxCount && curLen == nextLen) continue;
        if (count < minCount) {
            do sendBits(blCode_[curLen], blLen_[curLen]);
            while (--count != 0);
        } else if (curLen != 0) {
            // A new length is sent once and then repeated. Five 8s after another length go out as
            // an 8, then the repeat symbol with 4 - 3 = 1 in its 2 bits.
            if (curLen != prevLen) {
                sendBits(blCode_[curLen], blLen_[curLen]);
                count--;
            }
            sendBits(blCode_[repeat3To6], blLen_[repeat3To6]);
            sendBits(uint32_t(count - 3), 2);
        } else if (count <= 10) {
            sendBits(blCode_[zeros3To10], blLen_[zeros3To10]);
            sendBits(uint32_t(count - 3), 3);
        } else {
            sendBits(blCode_[zeros11To138], blLen_[zeros11To138]);
            sendBits(uint32_t(count - 11), 7);
        }
        count = 0;
        prevLen = curLen;
        if (nextLen == 0)
            maxCount = 138, minCount = 3;
        else if (curLen == nextLen)
            maxCount = 6, minCount = 3;
        else
            maxCount = 7, minCount = 4;
    }
}

int DeflateCompressor::buildBitLengthTree() {
    scanTree(lDesc_.tree, lDesc_.maxCode);
    scanTree(dDesc_.tree, dDesc_.maxCode);
    buildTree(blDesc_);
    int maxIndex;
    // Stops at 3 because the format sends at least four of these lengths; the count field holds
    // the number minus 4.
    for (maxIndex = blCodes - 1; maxIndex >= 3; maxIndex--)
        if (blLen_[bitLengthOrder[maxIndex]] != 0) break;
    optimalLength_ += 3 * (uint32_t(maxIndex) + 1) + 5 + 5 + 4;
    return maxIndex;
}

void DeflateCompressor::sendAllTrees(int lcodes, int dcodes, int blcodes) {
    // Takes counts, not highest codes. The end symbol 256 is in use in every block, so lcodes is
    // at least 257 and this is not negative.
    sendBits(uint32_t(lcodes - 257), 5);
    sendBits(uint32_t(dcodes - 1), 5);
    sendBits(uint32_t(blcodes - 4), 4);
    for (int rank = 0; rank < blcodes; rank++) sendBits(blLen_[bitLengthOrder[rank]], 3);
    sendTree(lDesc_.tree, lcodes - 1);
    sendTree(dDesc_.tree, dcodes - 1);
}

// Replays the buffered symbols with the given codes, fixed or dynamic. Those codes must cover all
// recorded symbols.
void DeflateCompressor::compressBlock(const uint16_t* lCode, const uint16_t* lLen,
                                      const uint16_t* dCode, const uint16_t* dLen) {
    uint32_t lx = 0, dx = 0, fx = 0;
    uint32_t flag = 0;
    while (lx < lastLiteral_) {
        if ((lx & 7) == 0) flag = flagBuffer_[fx++];
        uint32_t lc = literalBuffer_[lx++];
        if ((flag & 1) == 0) {
            sendBits(lCode[lc], lLen[lc]);
        } else {
            uint32_t code = lengthCode_[lc];
            uint32_t sym = code + literals + 1;
            uint32_t extra = extraLengthBits[code];
            // Length code and its extra bits go out together: at most 15 + 5 bits.
            uint32_t extraValue = extra ? lc - uint32_t(baseLength_[code]) : 0;
            sendBits(lCode[sym] | (extraValue << lLen[sym]), lLen[sym] + extra);
            uint32_t dist = distanceBuffer_[dx++];
            // The stored distance is the real one minus 1. For 300, 299 >> 7 is 2, giving code 16
            // with base 256, so 43 goes out in 7 extra bits.
            code = distanceCode(dist);
            extra = extraDistanceBits[code];
            sendBits(dCode[code], dLen[code]);
            if (extra) sendBits(dist - uint32_t(baseDist_[code]), extra);
        }
        flag >>= 1;
    }
    sendBits(lCode[endBlock], lLen[endBlock]);
}

namespace {

// Reached by both callbacks through the one owner pointer; data and out are borrowed and must
// outlive the compression.
struct BufferInput {
    const uint8_t* data;
    size_t size;
    size_t pos;
    uint32_t readSize;
    std::vector<uint8_t>* out;
};

int32_t bufferRead(void* owner, uint8_t* buffer, uint32_t n) {
    auto* in = static_cast<BufferInput*>(owner);
    size_t left = in->size - in->pos;
    size_t take = n < in->readSize ? n : in->readSize;
    // At the end of the data this makes take 0, which tells the compressor that the input is over.
    if (take > left) take = left;
    if (take) std::memcpy(buffer, in->data + in->pos, take);
    in->pos += take;
    return int32_t(take);
}

void bufferFlush(void* owner, const uint8_t* bytes, uint32_t* fill) {
    auto* in = static_cast<BufferInput*>(owner);
    in->out->insert(in->out->end(), bytes, bytes + *fill);
    *fill = 0;
}

}  // namespace

// Returns an empty vector when memory for the compressor or its window runs out. Empty input still
// yields two bytes, so the cases can be told apart.
std::vector<uint8_t> deflateBuffer(const uint8_t* data, size_t size, int32_t level,
                                   uint32_t readSize, uint16_t* flags) {
    std::vector<uint8_t> out;
    std::unique_ptr<DeflateCompressor> c(new (std::nothrow) DeflateCompressor);
    if (!c || !c->init()) return out;
    // One buffer per thread, so calls on different threads do not mix their output.
    static thread_local uint8_t transfer[16384];
    // A readSize of 0 is raised to 1, since a read returning 0 bytes would end the input at once.
    BufferInput in{data, size, 0, readSize ? readSize : 1, &out};
    c->windowSize = 0;
    c->owner = &in;
    c->read = bufferRead;
    c->flush = bufferFlush;
    uint16_t ignored = 0;
    c->startBitWriter(transfer, sizeof transfer, true);
    c->initTrees();
    c->startMatcher(level, flags ? flags : &ignored);
    c->compressLazy();
    return out;
}
