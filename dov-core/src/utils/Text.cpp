/*
 * String and time helpers: error texts joined with their code, in-place replacement,
 * percent-encoding, ASCII upper-casing and MD5 hex digests through OpenSSL's EVP interface. UTC
 * date-time texts are built without the C time functions, by turning a day count into a calendar
 * date.
 */
#include "utils/Text.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>

namespace n11 {

namespace {

const char kHexUpper[] = "0123456789ABCDEF";
const char kHexLower[] = "0123456789abcdef";

// Letters, digits and "-_.~" pass UrlEncode unchanged; every other byte is escaped unless the
// caller lists it as safe.
bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

// The civil date of a day count since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    // Trace for day 0: era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306 and monthIndex 10,
    // giving day 1, month 1 and year 369 + 4 * 400 + 1.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    // Months are counted from March, so indexes 10 and 11 are January and February, which then
    // belong to the next year.
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::string JoinCode(int code, const std::string& text) {
    // JoinCode(404, "not found") gives "404#not found".
    return std::to_string(code) + "#" + text;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty pattern would match at every position without end, so it changes nothing.
    if (from.empty()) {
        return;
    }
    size_t position = text.find(from);
    while (position != std::string::npos) {
        text.replace(position, from.size(), to);
        // The next search starts after the inserted text, so a replacement that contains the
        // pattern is not scanned again: "a" to "aa" turns "aa" into "aaaa".
        position = text.find(from, position + to.size());
    }
}

std::string UrlEncode(const std::string& text, const std::string& safe) {
    std::string result;
    result.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte) || safe.find(c) != std::string::npos) {
            result += c;
        } else {
            result += '%';
            // A space becomes "%20" and byte 0xE4 becomes "%E4"; each byte of a multi-byte
            // character is escaped on its own.
            result += kHexUpper[byte >> 4];
            result += kHexUpper[byte & 0x0F];
        }
    }
    return result;
}

std::string ToString(int64_t value) { return std::to_string(value); }

std::string ToUpper(const std::string& text) {
    std::string result = text;
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

std::string Md5Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest gives an empty text, not a partial one.
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        return {};
    }
    std::string result;
    result.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        result += kHexLower[digest[i] >> 4];
        result += kHexLower[digest[i] & 0x0F];
    }
    return result;
}

std::string FormatDateTime() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return FormatDateTime(static_cast<int64_t>(seconds.count()));
}

std::string FormatDateTime(int64_t unixSeconds) {
    constexpr int64_t kSecondsPerDay = 86400;
    int64_t days = unixSeconds / kSecondsPerDay;
    int64_t secondOfDay = unixSeconds % kSecondsPerDay;
    // Division truncates toward zero, so a negative time is moved back one day: -1 gives day -1
    // and second 86399, printed as 23:59:59 of the day before the epoch.
    if (secondOfDay < 0) {
        secondOfDay += kSecondsPerDay;
        --days;
    }
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof(text), "%lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(year),
                  month, day, static_cast<int>(secondOfDay / 3600),
                  static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60));
    return text;
}

}  // namespace n11
