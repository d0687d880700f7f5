// Text helpers of the core library: error texts, replacing, URL encoding,
// numbers, upper case, MD5 digests and the UTC time. Bytes in, bytes out
// (UTF-8 where they carry text); independent of the C locale. Safe from any
// thread.
#pragma once

#include <cstdint>
#include <string>

namespace n11 {

// The decimal code, "#" and the text: 7, "couldn't connect" => "7#couldn't connect".
[[nodiscard]] std::string JoinCode(int code, const std::string& text);

// Replaces every occurrence of `from`, left to right, searching on after the
// inserted text ("axb", "x" => "xx" gives "axxb"). An empty `from` changes
// nothing.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);

// Percent-encodes every byte except ASCII letters, digits, "-", "_", ".", "~"
// and the bytes of `safe`, with upper-case hex digits:
//   "a b&c=d~e"          => "a%20b%26c%3Dd~e"
//   "a b&c=d~e", "=&"    => "a%20b&c=d~e"
//   "é" (UTF-8)          => "%C3%A9"
[[nodiscard]] std::string UrlEncode(const std::string& text, const std::string& safe);

// -5 => "-5".
[[nodiscard]] std::string ToString(int64_t value);

// Only a to z change.
[[nodiscard]] std::string ToUpper(const std::string& text);

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits; "" =>
// "d41d8cd98f00b204e9800998ecf8427e".
[[nodiscard]] std::string Md5Hex(const std::string& data);

// The current time in UTC: "2024-03-05 07:08:09".
[[nodiscard]] std::string FormatDateTime();

// The same for a moment given in seconds since 1970-01-01 UTC.
[[nodiscard]] std::string FormatDateTime(int64_t unixSeconds);

}  // namespace n11
