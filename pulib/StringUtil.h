// PULIB's text functions: replacing, splitting, printf-style formatting,
// ASCII lower case and UTF-8 <=> wide conversion. None throws on bad input
// (beyond std::bad_alloc) and none logs. Safe from any thread.
#pragma once

#include <string>
#include <vector>

// Lets the compiler check printf-style formats against their arguments.
#if defined(__GNUC__)
#define PULIB_PRINTF_FORMAT(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define PULIB_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

namespace PULIB {

// Replaces every occurrence of `from`, left to right; replaced text is never
// searched again ("axb", "x" => "xx" gives "axxb"). An empty `from` changes
// nothing.
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to);

// The pieces between delimiters, empty ones included, with no piece after a
// final delimiter: "a,,b" => a, "", b; "a,b," => a, b; ",a" => "", a;
// "" => nothing. An empty delimiter gives the whole text as one piece.
[[nodiscard]] std::vector<std::wstring> SplitString(const std::wstring& text,
                                                    const std::wstring& delimiter);

// printf-style formatting; the result is cut to its first 4095 bytes (4095
// characters for the wide form), however long it would be. The wide form
// takes %ls for wide strings and gives the empty text for an argument that is
// no text in the current locale.
[[nodiscard]] std::string FormatString(const char* format, ...) PULIB_PRINTF_FORMAT(1, 2);
[[nodiscard]] std::wstring FormatWString(const wchar_t* format, ...);

// Only A to Z change; every other code unit stays as it is.
[[nodiscard]] std::string ToLower(const std::string& text);
[[nodiscard]] std::wstring ToLower(const std::wstring& text);

// UTF-8 <=> wide text, up to the first zero code unit. Invalid input becomes
// U+FFFD; no output gives the empty text.
[[nodiscard]] std::wstring Utf8ToWString(const std::string& text);
[[nodiscard]] std::string WStringToUtf8(const std::wstring& text);

}  // namespace PULIB
