/*
 * Enciphers and deciphers a byte stream with three 32-bit keys that the caller holds. Each byte is
 * combined by XOR with a byte drawn from the keys, and its plain form is then mixed back into
 * them, so both directions stay in step only when they start from the same password and take the
 * bytes in the same order. The encryption header must therefore pass through the keys before the
 * entry's data does.
 */
#include "archive/zip_crypt.h"

#include <chrono>
#include <random>

#include <zlib.h>

namespace {

inline uint32_t crcStep(uint32_t crc, uint8_t b) {
    static const z_crc_t* table = get_crc_table();
    return uint32_t(table[(crc ^ b) & 0xFF]) ^ (crc >> 8);
}

// Header filler only: seeded from the system, separate from anything a replay depends on.
class HeaderRandom {
public:
    HeaderRandom() {
        std::random_device device;
        uint64_t seed = (uint64_t(device()) << 32) ^ device();
        seed ^= uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        state_ = seed ? seed : 0x9E3779B97F4A7C15ull;
    }
    uint8_t next() {
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint8_t((z ^ (z >> 31)) >> 7);
    }

private:
    uint64_t state_;
};

}  // namespace

void resetCipherKeys(ZipCipherKeys& keys) {
    keys.key[0] = 0x12345678;
    keys.key[1] = 0x23456789;
    keys.key[2] = 0x34567890;
}

void updateCipherKeys(ZipCipherKeys& keys, uint8_t plain) {
    // The order matters: key 1 takes the new low byte of key 0, and key 2 the new top byte of key
    // 1.
    keys.key[0] = crcStep(keys.key[0], plain);
    keys.key[1] = (keys.key[1] + (keys.key[0] & 0xFF)) * 134775813u + 1;
    keys.key[2] = crcStep(keys.key[2], uint8_t(keys.key[1] >> 24));
}

void initCipherKeys(ZipCipherKeys& keys, const char* password) {
    resetCipherKeys(keys);
    if (!password) return;
    for (const char* p = password; *p; p++) updateCipherKeys(keys, uint8_t(*p));
}

uint8_t cipherByte(const ZipCipherKeys& keys) {
    uint32_t t = (keys.key[2] & 0xFFFF) | 2;
    return uint8_t(((t * (t ^ 1)) >> 8) & 0xFF);
}

uint8_t encipherByte(ZipCipherKeys& keys, uint8_t plain) {
    // Drawn before the update, because decipherByte has to get the same byte before it knows the
    // plain one.
    uint8_t k = cipherByte(keys);
    updateCipherKeys(keys, plain);
    return uint8_t(plain ^ k);
}

uint8_t decipherByte(ZipCipherKeys& keys, uint8_t enciphered) {
    uint8_t plain = uint8_t(enciphered ^ cipherByte(keys));
    updateCipherKeys(keys, plain);
    return plain;
}

void makeEncryptionHeader(ZipCipherKeys& keys, uint8_t checkByte,
                          uint8_t out[zipEncryptionHeaderSize]) {
    thread_local HeaderRandom random;
    for (size_t i = 0; i < zipEncryptionHeaderSize; i++) {
        uint8_t plain = i + 1 == zipEncryptionHeaderSize ? checkByte : random.next();
        out[i] = encipherByte(keys, plain);
    }
}
