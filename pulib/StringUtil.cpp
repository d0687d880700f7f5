/*
 * Text helpers over std::string and std::wstring: in-place replacement, splitting, bounded
 * printf-style formatting, ASCII lower-casing, and UTF-8 conversion through the Windows code-page
 * calls. The functions keep no state, and none of them calls another.
 */
#include "pulib/StringUtil.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cwchar>

#include "pulib/WindowsInclude.h"

namespace PULIB {

namespace {

// This is the size of the narrow result buffer and the starting size of the wide one; both results
// are cut to one less than this.
constexpr size_t kFormatBuffer = 4096;
// Wide formatting grows its buffer up to this size, so that a result that
// fits is read the standard way.
constexpr size_t kWideFormatLimit = 1 << 20;

}  // namespace

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    // find of an empty string matches at every position, so the loop below would never end.
    if (from.empty()) {
        return;
    }
    size_t position = 0;
    while ((position = text.find(from, position)) != std::wstring::npos) {
        text.replace(position, from.size(), to);
        // This skips past the inserted text. For "axb" with "x" => "xx", the first match is at 1
        // and the search resumes at 1 + 2 = 3, so the new "xx" is not matched again.
        position += to.size();
    }
}

std::vector<std::wstring> SplitString(const std::wstring& text, const std::wstring& delimiter) {
    std::vector<std::wstring> pieces;
    if (delimiter.empty()) {
        if (!text.empty()) {
            pieces.push_back(text);
        }
        return pieces;
    }
    size_t start = 0;
    size_t found = 0;
    while ((found = text.find(delimiter, start)) != std::wstring::npos) {
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    // A text ending on a delimiter gets no trailing piece: for "a,b," start reaches 4, which is
    // the text's size.
    if (start < text.size()) {
        pieces.push_back(text.substr(start));
    }
    return pieces;
}

std::string FormatString(const char* format, ...) {
    char buffer[kFormatBuffer] = {};
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf writes at most 4095 characters plus the terminator, so a longer result is cut
    // without notice.
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return std::string(buffer);
}

std::wstring FormatWString(const wchar_t* format, ...) {
    // vswprintf answers -1 both for "too small" and for an encoding error
    // (errno EILSEQ), so grow until the whole result fits.
    std::wstring buffer(kFormatBuffer, L'\0');
    for (;;) {
        // va_start is renewed on every pass because the formatting call consumes the va_list.
        va_list arguments;
        va_start(arguments, format);
        // errno is cleared first so that an EILSEQ can only come from this call.
        errno = 0;
        const int length = std::vswprintf(buffer.data(), buffer.size(), format, arguments);
        const bool encodingError = length < 0 && errno == EILSEQ;
        va_end(arguments);
        if (encodingError) {
            return std::wstring();
        }
        if (length >= 0 || buffer.size() >= kWideFormatLimit) {
            // Past the limit the formatter has filled the buffer with the
            // result's beginning, which is all that is kept anyway.
            buffer.resize(kFormatBuffer - 1);
            // The copy stops at the first terminator. A 10-character result gives 10 characters,
            // and a longer one is cut to the 4095 kept by the resize.
            return std::wstring(buffer.c_str());
        }
        // The buffer doubles from 4096 through 8192 and so on up to 1 << 20 = 1048576 characters,
        // where the loop stops trying.
        buffer.assign(buffer.size() * 2, L'\0');
    }
}

std::string ToLower(const std::string& text) {
    std::string lower(text);
    for (auto& c : lower) {
        // Bytes of multi-byte UTF-8 sequences lie outside 'A'..'Z' and pass unchanged.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

std::wstring ToLower(const std::wstring& text) {
    std::wstring lower(text);
    for (auto& c : lower) {
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    return lower;
}

std::wstring Utf8ToWString(const std::string& text) {
    // With length -1 the call reads up to the first zero and counts the terminator. So 0 (failure)
    // and 1 (empty input) both give the empty text, while "ab" gives 3.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 1) {
        return std::wstring();
    }
    std::wstring wide(static_cast<size_t>(size), L'\0');
    if (MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size) != size) {
        return std::wstring();
    }
    // This drops the terminator that the conversion wrote.
    wide.resize(static_cast<size_t>(size) - 1);
    return wide;
}

std::string WStringToUtf8(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return std::string();
    }
    std::string narrow(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), size, nullptr,
                            nullptr) != size) {
        return std::string();
    }
    narrow.resize(static_cast<size_t>(size) - 1);
    return narrow;
}

}  // namespace PULIB
