// Raw Deflate (no zlib header or trailer) encoder: hash chains over a 64 KB window, lazy
// matching, and a choice of stored, fixed or dynamic Huffman coding for each block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class DeflateCompressor {
public:
    // Bytes read into buffer (at most n); 0 or -1 ends the input.
    using ReadCallback = int32_t (*)(void* owner, uint8_t* buffer, uint32_t n);
    // Writes *fill bytes and sets *fill to 0 when all of them were taken.
    using FlushCallback = void (*)(void* owner, const uint8_t* bytes, uint32_t* fill);

    struct LevelParameters {
        uint16_t goodLength;
        uint16_t lazyMatch;
        uint16_t niceLength;
        uint16_t chainLength;
    };
    static const LevelParameters compressionLevels[10];

    static constexpr uint32_t windowHalf = 32768;
    static constexpr uint32_t minMatch = 3;
    static constexpr uint32_t maxMatch = 258;
    static constexpr uint32_t minLookahead = maxMatch + minMatch + 1;
    static constexpr uint32_t maxDistance = windowHalf - minLookahead;
    static constexpr uint32_t tooFar = 4096;

    void* owner = nullptr;
    int32_t level = 8;
    ReadCallback read = nullptr;
    FlushCallback flush = nullptr;
    uint32_t windowSize = 0;  // 0 before every entry: the window is then the full 64 KB and slides

    // Sets up the trees and allocates the window; false when the window can't be allocated.
    bool init();
    void startBitWriter(uint8_t* buffer, uint32_t size, bool flushEvery);
    void initTrees();
    // Adds the level's bit to *flags (2 for levels 8-9, 4 for levels 1-2) and reads the first input.
    void startMatcher(int32_t level, uint16_t* flags);
    // Compresses all input; returns the number of compressed bytes produced.
    uint32_t compressLazy();
    // True when a flush did not take the whole buffer: those bytes were dropped (but counted).
    bool outputLost() const { return outputLost_; }

private:
    static constexpr int lengthCodes = 29;
    static constexpr int literals = 256;
    static constexpr int lCodes = literals + 1 + lengthCodes;  // 286
    static constexpr int dCodes = 30;
    static constexpr int blCodes = 19;
    static constexpr int heapSize = 2 * lCodes + 1;  // 573
    static constexpr int maxBits = 15;
    static constexpr int maxBlBits = 7;
    static constexpr int endBlock = 256;
    static constexpr uint32_t litBufSize = 32768;
    static constexpr uint32_t distBufSize = 32768;
    static constexpr uint32_t hashSize = 32768;
    static constexpr uint32_t hashMask = hashSize - 1;
    static constexpr uint32_t hashShift = 5;
    static constexpr uint32_t windowSlack = 16;

    struct Tree {
        uint16_t* freq;
        uint16_t* code;
        uint16_t* len;
        uint16_t* dad;
    };
    struct TreeDesc {
        Tree tree;
        const uint16_t* staticLen;  // null for the bit-length tree
        const uint8_t* extraBits;
        int extraBase;
        int elements;
        int maxLength;
        int maxCode;
    };

    uint32_t compressGreedy();
    void refillLookahead();
    uint32_t findMatch(uint32_t chainHead, uint32_t bestLength, uint32_t niceLength);
    bool recordSymbol(uint32_t distance, uint32_t literalOrLength);
    void emitBlock(bool haveBytes, uint32_t storedLength, bool last);
    void flushCurrentBlock(bool last);
    void startBlock();

    void insertString(uint32_t position, uint32_t& head) {
        hash_ = ((hash_ << hashShift) ^ window_[position + minMatch - 1]) & hashMask;
        head = head_[hash_];
        prev_[position & (windowHalf - 1)] = uint16_t(head);
        head_[hash_] = uint16_t(position);
    }

    void buildTree(TreeDesc& desc);
    void downHeap(const Tree& tree, int k);
    void generateBitLengths(TreeDesc& desc);
    static void generateCodes(const Tree& tree, int maxCode, const uint16_t* countPerLength);
    void scanTree(const Tree& tree, int maxCode);
    void sendTree(const Tree& tree, int maxCode);
    int buildBitLengthTree();
    void sendAllTrees(int lcodes, int dcodes, int blcodes);
    void compressBlock(const uint16_t* lCode, const uint16_t* lLen, const uint16_t* dCode,
                       const uint16_t* dLen);
    uint32_t distanceCode(uint32_t dist) const {
        return dist < 256 ? distCode_[dist] : distCode_[256 + (dist >> 7)];
    }

    void sendBits(uint32_t value, uint32_t length) {
        bitBuffer_ |= uint64_t(value) << bitCount_;
        bitCount_ += length;
        if (bitCount_ >= 32) {
            putWord(uint32_t(bitBuffer_));
            bitBuffer_ >>= 32;
            bitCount_ -= 32;
        }
    }
    void putWord(uint32_t w) {
        if (fill_ + 4 > outSize_) flushOutput();
        uint8_t* p = out_ + fill_;
        p[0] = uint8_t(w);
        p[1] = uint8_t(w >> 8);
        p[2] = uint8_t(w >> 16);
        p[3] = uint8_t(w >> 24);
        fill_ += 4;
        totalBytes_ += 4;
    }
    void putByte(uint8_t b) {
        if (fill_ + 1 > outSize_) flushOutput();
        out_[fill_++] = b;
        totalBytes_++;
    }
    void alignToByte();
    void flushOutput();

    // Window (its own allocation, so a read past its end is caught), chains and block buffers.
    std::unique_ptr<uint8_t[]> windowStorage_;
    uint8_t* window_ = nullptr;
    uint16_t head_[hashSize];
    uint16_t prev_[windowHalf];
    uint8_t literalBuffer_[litBufSize];
    uint16_t distanceBuffer_[distBufSize];
    uint8_t flagBuffer_[litBufSize / 8];

    // Trees: frequency, code, length and parent of each node.
    uint16_t ltFreq_[heapSize], ltCode_[heapSize], ltLen_[heapSize], ltDad_[heapSize];
    uint16_t dtFreq_[2 * dCodes + 1], dtCode_[2 * dCodes + 1], dtLen_[2 * dCodes + 1],
        dtDad_[2 * dCodes + 1];
    uint16_t blFreq_[2 * blCodes + 1], blCode_[2 * blCodes + 1], blLen_[2 * blCodes + 1],
        blDad_[2 * blCodes + 1];
    uint16_t staticLtreeCode_[lCodes + 2], staticLtreeLen_[lCodes + 2];
    uint16_t staticDtreeCode_[dCodes], staticDtreeLen_[dCodes];
    TreeDesc lDesc_{}, dDesc_{}, blDesc_{};
    int heap_[heapSize];
    int heapLength_ = 0, heapMax_ = 0;
    uint8_t depth_[heapSize];
    uint16_t countPerLength_[maxBits + 1];

    // Lookup tables, built on the first initTrees.
    bool tablesBuilt_ = false;
    uint8_t lengthCode_[256];
    int32_t baseLength_[lengthCodes];
    uint8_t distCode_[512];
    int32_t baseDist_[dCodes];

    // Block counters.
    uint32_t optimalLength_ = 0, staticLength_ = 0;
    uint32_t lastLiteral_ = 0, lastDistance_ = 0, lastFlags_ = 0;
    uint8_t flags_ = 0, flagBit_ = 1;

    // Matcher.
    uint32_t position_ = 0;
    int32_t blockStart_ = 0;
    uint32_t lookahead_ = 0;
    uint32_t matchStart_ = 0;
    uint32_t prevLength_ = 0;
    uint32_t hash_ = 0;
    bool endOfInput_ = false;
    bool sliding_ = false;
    uint32_t goodMatch_ = 0, lazyMatch_ = 0, niceMatch_ = 0, maxChain_ = 0;

    // Bit writer.
    uint64_t bitBuffer_ = 0;
    uint32_t bitCount_ = 0;
    uint8_t* out_ = nullptr;
    uint32_t fill_ = 0, outSize_ = 0;
    bool flushEvery_ = false;
    bool outputLost_ = false;
    uint32_t totalBytes_ = 0;
};

// Convenience for tools and tests: compresses data at level, feeding it in reads of at most
// readSize bytes; returns the raw Deflate stream.
std::vector<uint8_t> deflateBuffer(const uint8_t* data, size_t size, int32_t level,
                                   uint32_t readSize = 65536, uint16_t* flags = nullptr);
