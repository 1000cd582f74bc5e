/*
 * Converts times between file time ticks, unix seconds, calendar fields and DOS stamps, lays out
 * zip records as little-endian bytes, and translates names between UTF-16 and UTF-8. Calendar
 * conversions go through daysFromCivil and civilFromDays, so the C library is needed just for the
 * clock and the local zone. Those library calls sit behind a replaceable table of function
 * pointers, currentTimeSource, which is shared by all callers without a lock. The record builders
 * rely on the lengths in the entry and on the caller's buffer being large enough.
 */
#include "archive/zip_records.h"

#include <ctime>

namespace {

int64_t libcNow() { return int64_t(std::time(nullptr)); }

ZipCalendarTime libcLocalAt(int64_t unixSeconds) {
    const std::time_t at = std::time_t(unixSeconds);
    std::tm tm{};
    ZipCalendarTime t;
    // A second that localtime_r can't convert yields the default 1980-01-01 00:00:00, the earliest
    // date a DOS stamp can hold.
    if (!localtime_r(&at, &tm)) return t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    return t;
}

uint64_t libcLocalToUtc(uint64_t localFileTime) {
    ZipCalendarTime c = fileTimeToSystemTime(localFileTime);
    std::tm tm{};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    // -1 makes mktime work out for itself whether daylight saving applied at that moment.
    tm.tm_isdst = -1;
    std::time_t utc = mktime(&tm);
    if (utc == std::time_t(-1)) return localFileTime;
    // std::tm carries no fraction of a second, so it is put back here. The remainder can be added
    // directly because zipUnixEpochFileTime is a whole number of seconds.
    return uint64_t(int64_t(utc) * 10000000 + int64_t(zipUnixEpochFileTime)) +
           localFileTime % 10000000;
}

uint64_t libcUtcToLocal(uint64_t utcFileTime) {
    const int64_t ticks = int64_t(utcFileTime) - int64_t(zipUnixEpochFileTime);
    int64_t seconds = ticks / 10000000, rest = ticks % 10000000;
    // Division truncates toward zero, so times before 1970 need rounding down: -1 tick first gives
    // 0 s and -1, then -1 s and 9999999 ticks.
    if (rest < 0) rest += 10000000, seconds--;
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return utcFileTime;
    ZipCalendarTime c;
    c.year = tm.tm_year + 1900;
    c.month = tm.tm_mon + 1;
    c.day = tm.tm_mday;
    c.hour = tm.tm_hour;
    c.minute = tm.tm_min;
    c.second = tm.tm_sec;
    return systemTimeToFileTime(c) + uint64_t(rest);
}

constexpr ZipTimeSource libcTimeSource{libcNow, libcLocalAt, libcLocalToUtc, libcUtcToLocal};
ZipTimeSource currentTimeSource = libcTimeSource;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is taken to start in March, which puts the leap day at its end. 1970-01-01 becomes
    // year 1969 with era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
    z += 719468;
    // Subtracting 146096 from a negative z makes the division round down, which keeps doe within
    // 0..146096. Day 0 gives doe 135080, yoe 369, doy 306 and mp 10, hence 1 January, and the last
    // line moves the March-based 1969 on to 1970.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int32_t(doy - (153 * mp + 2) / 5 + 1);
    m = int32_t(mp < 10 ? mp + 3 : mp - 9);
    y = int32_t(yoe + era * 400 + (m <= 2));
}

constexpr int64_t ticksPerSecond = 10000000;
constexpr int64_t ticksPerDay = ticksPerSecond * 86400;
// Days between 1601-01-01 and 1970-01-01.
constexpr int64_t fileTimeEpochDays = 134774;

}  // namespace

// The table is copied, so the caller's struct may go away, but its functions are called without a
// null check and must stay valid.
void setZipTimeSource(const ZipTimeSource& source) { currentTimeSource = source; }
void resetZipTimeSource() { currentTimeSource = libcTimeSource; }
const ZipTimeSource& zipTimeSource() { return currentTimeSource; }
const ZipTimeSource& libcZipTimeSource() { return libcTimeSource; }

// Fields are summed without a range check, so hour 24 runs into the next day. 1601-01-01 00:00
// gives 0; earlier dates don't fit the unsigned result.
uint64_t systemTimeToFileTime(const ZipCalendarTime& t) {
    int64_t days = daysFromCivil(t.year, t.month, t.day) + fileTimeEpochDays;
    int64_t ticks = days * ticksPerDay +
                    (int64_t(t.hour) * 3600 + int64_t(t.minute) * 60 + t.second) * ticksPerSecond +
                    int64_t(t.milliseconds) * 10000;
    return uint64_t(ticks);
}

ZipCalendarTime fileTimeToSystemTime(uint64_t fileTime) {
    ZipCalendarTime t;
    int64_t days = int64_t(fileTime / uint64_t(ticksPerDay));
    uint64_t rest = fileTime % uint64_t(ticksPerDay);
    civilFromDays(days - fileTimeEpochDays, t.year, t.month, t.day);
    uint64_t secs = rest / ticksPerSecond;
    t.hour = int32_t(secs / 3600);
    t.minute = int32_t(secs / 60 % 60);
    t.second = int32_t(secs % 60);
    // Ticks below a millisecond are dropped, so a round trip can lose up to 9999 ticks.
    t.milliseconds = int32_t(rest % ticksPerSecond / 10000);
    return t;
}

// Rounds down to whole seconds. The subtraction is unsigned, so the argument must not lie before
// zipUnixEpochFileTime.
uint64_t fileTimeToUnix(uint64_t fileTime) {
    return (fileTime - zipUnixEpochFileTime) / uint64_t(ticksPerSecond);
}

uint64_t unixToFileTime(uint32_t unixSeconds) {
    // The seconds are read as signed, so 0xFFFFFFFF is one second before 1970; the negative
    // product wraps, and the addition wraps it back to the right count.
    return uint64_t(int64_t(int32_t(unixSeconds)) * ticksPerSecond) + zipUnixEpochFileTime;
}

uint32_t fileTimeToDosStamp(uint64_t fileTime) {
    ZipCalendarTime c = fileTimeToSystemTime(fileTime);
    // Seconds are halved to fit 5 bits, so odd ones round down. 2024-05-06 13:30:45 gives time
    // 0x6BD6 and date 0x58A6. The 7-bit year covers 1980 to 2107.
    uint16_t time = uint16_t((c.second / 2) | (c.minute * 32) | (c.hour * 2048));
    uint16_t date = uint16_t(c.day | (c.month * 32) | ((c.year - 1980) * 512));
    return (uint32_t(date) << 16) | time;
}

ZipDosFields dosStampToFields(uint32_t dosStamp) {
    uint32_t time = dosStamp & 0xFFFF, date = dosStamp >> 16;
    ZipDosFields f;
    f.second = int32_t(2 * (time & 31));
    f.minute = int32_t((time >> 5) & 63);
    f.hour = int32_t(time >> 11);
    f.day = int32_t(date & 31);
    // A stamp of 0 has month 0 and day 0, so the month comes out as -1; dosStampToFileTime then
    // arrives at 1979-11-30.
    f.month = int32_t(((date >> 5) & 15)) - 1;
    f.year = int32_t(date >> 9) + 1980;
    return f;
}

uint64_t dosStampToFileTime(uint32_t dosStamp) {
    ZipDosFields f = dosStampToFields(dosStamp);
    ZipCalendarTime c;
    c.year = f.year;
    c.month = f.month + 1;
    c.day = f.day;
    c.hour = f.hour;
    c.minute = f.minute;
    c.second = f.second;
    return systemTimeToFileTime(c);
}

// The result's length depends on nameLength and localExtraLength alone. ZipWriter::add needs that:
// it builds the header again with final sizes and writes it over the first one.
size_t buildLocalHeader(const ZipEntryRecord& r, uint8_t* out) {
    putU32(out, zipLocalSignature);
    putU16(out + 4, r.versionNeeded);
    putU16(out + 6, r.localFlags);
    putU16(out + 8, r.method);
    putU32(out + 10, r.dosStamp);  // time word, then date word
    putU32(out + 14, r.crc32);
    putU32(out + 18, r.compressedSize);
    putU32(out + 22, r.uncompressedSize);
    putU16(out + 26, uint16_t(r.nameLength));
    putU16(out + 28, uint16_t(r.localExtraLength));
    size_t n = zipLocalHeaderSize;
    for (uint32_t i = 0; i < r.nameLength; i++) out[n++] = uint8_t(r.name[i]);
    for (uint32_t i = 0; i < r.localExtraLength; i++) out[n++] = r.localExtra[i];
    return n;
}

size_t buildCentralHeader(const ZipEntryRecord& r, uint8_t* out) {
    putU32(out, zipCentralSignature);
    putU16(out + 4, r.versionMadeBy);
    putU16(out + 6, r.versionNeeded);
    putU16(out + 8, r.centralFlags);
    putU16(out + 10, r.method);
    putU32(out + 12, r.dosStamp);
    putU32(out + 16, r.crc32);
    putU32(out + 20, r.compressedSize);
    putU32(out + 24, r.uncompressedSize);
    putU16(out + 28, uint16_t(r.nameLength));
    putU16(out + 30, uint16_t(r.centralExtraLength));
    // No comment bytes are written after the extra field, so commentLength has to stay at its
    // default of 0.
    putU16(out + 32, uint16_t(r.commentLength));
    putU16(out + 34, r.diskNumberStart);
    putU16(out + 36, r.internalAttributes);
    putU32(out + 38, r.externalAttributes);
    putU32(out + 42, r.localHeaderOffset);
    size_t n = zipCentralHeaderSize;
    for (uint32_t i = 0; i < r.nameLength; i++) out[n++] = uint8_t(r.name[i]);
    for (uint32_t i = 0; i < r.centralExtraLength; i++) out[n++] = r.centralExtra[i];
    return n;
}

size_t buildDataDescriptor(const ZipEntryRecord& r, uint8_t* out) {
    putU32(out, zipDescriptorSignature);
    putU32(out + 4, r.crc32);
    putU32(out + 8, r.compressedSize);
    putU32(out + 12, r.uncompressedSize);
    return zipDataDescriptorSize;
}

size_t buildEndRecord(uint16_t entries, uint32_t directorySize, uint32_t directoryOffset,
                      uint8_t* out) {
    putU32(out, zipEndSignature);
    putU16(out + 4, 0);
    putU16(out + 6, 0);
    putU16(out + 8, entries);
    putU16(out + 10, entries);
    putU32(out + 12, directorySize);
    putU32(out + 16, directoryOffset);
    putU16(out + 20, 0);
    return zipEndRecordSize;
}

void buildTimeStampExtras(uint64_t modified, uint64_t accessed, uint64_t created,
                          uint8_t local[zipLocalExtraSize], uint8_t central[zipCentralExtraSize]) {
    putU16(local, zipTimeStampTag);
    // The payload is one flag byte and three 32-bit times, 13 bytes; tag and length bring it to
    // the 17 of zipLocalExtraSize.
    putU16(local + 2, 13);
    local[4] = 7;
    putU32(local + 5, uint32_t(modified));
    putU32(local + 9, uint32_t(accessed));
    putU32(local + 13, uint32_t(created));
    putU16(central, zipTimeStampTag);
    putU16(central + 2, 5);
    // The flags repeat those of the local field, although just the modification time follows here.
    central[4] = 7;
    putU32(central + 5, uint32_t(modified));
}

// Needs a non-null string ending in a zero unit, and counts units, so a surrogate pair counts as
// 2.
size_t wideLength(const char16_t* s) {
    size_t n = 0;
    while (s[n]) n++;
    return n;
}

std::string wideToUtf8(const char16_t* s, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; i++) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            // Joins a surrogate pair: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            i++;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 63));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 63));
            out += char(0x80 | (c & 63));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 63));
            out += char(0x80 | ((c >> 6) & 63));
            out += char(0x80 | (c & 63));
        }
    }
    return out;
}

std::u16string utf8ToWide(const char* s, size_t length) {
    std::u16string out;
    out.reserve(length);
    const auto* p = reinterpret_cast<const uint8_t*>(s);
    size_t i = 0;
    while (i < length) {
        uint32_t c = p[i];
        // The number of continuation bytes the lead byte calls for; 9 marks a byte that can't
        // lead. Refusing 0xC0 and 0xC1 here rules out overlong two-byte forms, so the later check
        // covers just the longer ones.
        size_t extra = c < 0x80 ? 0 : c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? (c < 0xF0 ? 2 : 9)
                                 : c >= 0xC2 ? 1 : 9;
        if (extra == 9) {
            out += u'\uFFFD';
            i++;
            continue;
        }
        uint32_t v = extra == 0 ? c : extra == 1 ? (c & 31) : extra == 2 ? (c & 15) : (c & 7);
        bool ok = true;
        for (size_t k = 1; k <= extra; k++) {
            if (i + k >= length || (p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            v = (v << 6) | (p[i + k] & 63);
        }
        // Refuses overlong forms, encoded surrogates and values above 0x10FFFF. E0 80 AF, for
        // example, would otherwise decode to a slash.
        if (ok && ((extra == 2 && (v < 0x800 || (v >= 0xD800 && v < 0xE000))) ||
                   (extra == 3 && (v < 0x10000 || v > 0x10FFFF))))
            ok = false;
        if (!ok) {
            out += u'\uFFFD';
            // One byte is skipped, not the whole sequence, so decoding resumes at the next
            // possible lead byte. A cut-off E2 82 yields two U+FFFD.
            i++;
            continue;
        }
        i += extra + 1;
        if (v >= 0x10000) {
            v -= 0x10000;
            out += char16_t(0xD800 + (v >> 10));
            out += char16_t(0xDC00 + (v & 1023));
        } else {
            out += char16_t(v);
        }
    }
    return out;
}
