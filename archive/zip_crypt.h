// Traditional zip encryption: the three-key stream cipher and the 12-byte header.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZipCipherKeys {
    uint32_t key[3];
};

constexpr size_t zipEncryptionHeaderSize = 12;

void resetCipherKeys(ZipCipherKeys& keys);
void updateCipherKeys(ZipCipherKeys& keys, uint8_t plain);
// Resets the keys and feeds them the password (none for a null or empty one).
void initCipherKeys(ZipCipherKeys& keys, const char* password);
uint8_t cipherByte(const ZipCipherKeys& keys);
uint8_t encipherByte(ZipCipherKeys& keys, uint8_t plain);
uint8_t decipherByte(ZipCipherKeys& keys, uint8_t enciphered);

// Fills the 12 header bytes, already enciphered with keys; the last plain byte is checkByte.
// The filler bytes come from the archive's own random generator, never the game's.
void makeEncryptionHeader(ZipCipherKeys& keys, uint8_t checkByte,
                          uint8_t out[zipEncryptionHeaderSize]);
