/*
 * Checks the pieces an archive is built from: time conversions, header and extra-field layout,
 * name encoding and the password cipher. Conversions run there and back, while DOS words, sizes
 * and extra fields are compared with literal numbers, which two matching mistakes in a pair of
 * functions could not satisfy. In the cipher tests a password sets the keys and the byte calls
 * then work on that state, so both sides start from the same password and take the bytes in the
 * same order.
 */
#include <cstdlib>
#include <cstring>

#include "archive/zip_crypt.h"
#include "archive/zip_records.h"
#include "tests/archive/archive_test_support.h"

TEST(ZipTime, DosWordsOfAKnownTimeAndBack) {
    uint64_t ft = systemTimeToFileTime(archive_test::fixedNow());
    uint32_t stamp = fileTimeToDosStamp(ft);
    // 13 << 11 | 45 << 5 | 36 / 2 = 26624 + 1440 + 18.
    EXPECT_EQ(stamp & 0xFFFF, 28082u);
    EXPECT_EQ(stamp >> 16, 13981u);
    ZipDosFields f = dosStampToFields(stamp);
    EXPECT_EQ(f.hour, 13);
    EXPECT_EQ(f.minute, 45);
    EXPECT_EQ(f.second, 36);  // DOS keeps even seconds
    EXPECT_EQ(f.day, 29);
    // The field counts months from 0, the date word from 1: 13981 is 27 << 9 | 4 << 5 | 29, so a
    // stored 4 reads as 3.
    EXPECT_EQ(f.month, 3);
    EXPECT_EQ(f.year, 2007);
    // File times count 100 ns steps, so the odd second lost is 10,000,000 of them.
    EXPECT_EQ(dosStampToFileTime(stamp), ft - 10000000ull);
}

TEST(ZipTime, UnixEpochAndCalendarRoundTrips) {
    EXPECT_EQ(fileTimeToUnix(zipUnixEpochFileTime), 0u);
    EXPECT_EQ(unixToFileTime(0), zipUnixEpochFileTime);
    // Seconds are read as signed 32-bit: the top bit gives a time before 1970.
    EXPECT_LT(unixToFileTime(0x80000000u), zipUnixEpochFileTime);
    // The edges: the first file time, the first DOS year, a leap day with milliseconds, one second
    // past signed 32-bit Unix time, and the last year that 7 bits from 1980 can hold.
    const ZipCalendarTime cases[] = {{1601, 1, 1, 0, 0, 0, 0}, {1980, 1, 1, 0, 0, 0, 0},
                                     {2000, 2, 29, 23, 59, 59, 999}, {2038, 1, 19, 3, 14, 8, 0},
                                     {2107, 12, 31, 12, 0, 0, 0}};
    for (const ZipCalendarTime& c : cases) {
        ZipCalendarTime back = fileTimeToSystemTime(systemTimeToFileTime(c));
        EXPECT_EQ(std::memcmp(&back, &c, sizeof c), 0) << c.year;
    }
    ZipCalendarTime y1970{1970, 1, 2, 0, 0, 0, 0};
    EXPECT_EQ(fileTimeToUnix(systemTimeToFileTime(y1970)), 86400u);
}

TEST(ZipRecords, HeaderSizesFollowTheName) {
    for (uint32_t n : {1u, 3u, 259u}) {
        ZipEntryRecord r;
        r.nameLength = n;
        r.localExtraLength = zipLocalExtraSize;
        r.centralExtraLength = zipCentralExtraSize;
        uint8_t buf[400];
        // 30 fixed bytes, the name and 17 of extra field; the central header has 46, the name and
        // 9.
        EXPECT_EQ(buildLocalHeader(r, buf), 47 + n);
        EXPECT_EQ(buildCentralHeader(r, buf), 55 + n);
    }
    uint8_t local[zipLocalExtraSize], central[zipCentralExtraSize];
    buildTimeStampExtras(0x11223344, 5, 6, local, central);
    const uint8_t expectLocal[] = {'U', 'T', 13, 0, 7, 0x44, 0x33, 0x22, 0x11, 5, 0, 0, 0, 6, 0, 0, 0};
    // The flags byte stays 7 for three times although the central field carries only the first,
    // hence size 5 instead of 13.
    const uint8_t expectCentral[] = {'U', 'T', 5, 0, 7, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(std::memcmp(local, expectLocal, sizeof local), 0);
    EXPECT_EQ(std::memcmp(central, expectCentral, sizeof central), 0);
}

TEST(ZipRecords, Utf16AndUtf8Convert) {
    const char16_t name[] = u"stage/\u00e9t\u00e9/\U0001F680";
    std::string utf8 = wideToUtf8(name, wideLength(name));
    EXPECT_EQ(utf8, "stage/\xc3\xa9t\xc3\xa9/\xf0\x9f\x9a\x80");
    EXPECT_EQ(utf8ToWide(utf8.data(), utf8.size()), std::u16string(name));
    // Malformed bytes become replacement characters instead of being read past.
    EXPECT_EQ(utf8ToWide("a\xe2\x82", 3), u"a\uFFFD\uFFFD");
    // An overlong '/' must not decode to a slash, so each byte is replaced.
    EXPECT_EQ(utf8ToWide("\xc0\xaf", 2), u"\uFFFD\uFFFD");
}

TEST(ZipCrypt, CipherRoundTripsAndDependsOnThePassword) {
    ZipCipherKeys enc, dec, other;
    initCipherKeys(enc, "secret");
    initCipherKeys(dec, "secret");
    initCipherKeys(other, "Secret");
    std::vector<uint8_t> plain = archive_test::textBytes(300);
    std::vector<uint8_t> cipher;
    for (uint8_t b : plain) cipher.push_back(encipherByte(enc, b));
    EXPECT_NE(cipher, plain);
    std::vector<uint8_t> back, wrong;
    for (uint8_t b : cipher) back.push_back(decipherByte(dec, b));
    for (uint8_t b : cipher) wrong.push_back(decipherByte(other, b));
    EXPECT_EQ(back, plain);
    EXPECT_NE(wrong, plain);
    // Empty and missing passwords feed nothing.
    ZipCipherKeys a, b;
    initCipherKeys(a, "");
    initCipherKeys(b, nullptr);
    EXPECT_EQ(a.key[0], 0x12345678u);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(ZipCrypt, HeaderEndsWithTheCheckByteAndIsNotRepeated) {
    ZipCipherKeys k1, k2, d;
    initCipherKeys(k1, "pw");
    initCipherKeys(k2, "pw");
    uint8_t h1[12], h2[12];
    makeEncryptionHeader(k1, 0xAB, h1);
    makeEncryptionHeader(k2, 0xAB, h2);
    EXPECT_NE(std::memcmp(h1, h2, 12), 0);
    // Decryption needs keys fresh from the password, and all twelve bytes in order, before the
    // last one comes out right.
    initCipherKeys(d, "pw");
    uint8_t last = 0;
    for (uint8_t b : h1) last = decipherByte(d, b);
    EXPECT_EQ(last, 0xAB);
}

// The header filler has its own generator: the C library's sequence, which a game might rely on,
// is neither reseeded nor advanced.
TEST(ZipCrypt, HeaderDoesNotTouchTheCRandomSequence) {
    std::srand(1234);
    std::vector<int> expected;
    for (int i = 0; i < 8; i++) expected.push_back(std::rand());
    // The same seed again: a header drawing from rand() would shift the numbers that follow.
    std::srand(1234);
    std::vector<int> got;
    for (int i = 0; i < 8; i++) {
        ZipCipherKeys keys;
        initCipherKeys(keys, "pw");
        uint8_t header[12];
        makeEncryptionHeader(keys, 1, header);
        got.push_back(std::rand());
    }
    EXPECT_EQ(got, expected);
}
