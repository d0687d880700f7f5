// Conversions between UTF-8 and wide text (the UTF-8 code page only).
#include <cstdint>
#include <cstring>
#include <string>

#include "standin/text.h"
#include "windows.h"

namespace {

// Copies `converted` to the caller's buffer the way both conversions report
// it: the size needed when the buffer size is 0, else the units written.
template <class Char>
int Deliver(const std::basic_string<Char>& converted, Char* out, int outSize) {
    if (converted.size() > static_cast<size_t>(INT32_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(converted.size());
    if (outSize == 0) {
        return needed;
    }
    if (needed > outSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, converted.data(), converted.size() * sizeof(Char));
    return needed;
}

// The input as a string, terminator included when `length` is -1; false for
// an invalid length or pointer.
template <class Char>
bool TakeInput(const Char* text, int length, std::basic_string<Char>& input) {
    if (!text || length == 0 || length < -1) {
        return false;
    }
    if (length == -1) {
        input.assign(text);
        input.push_back(Char(0));
    } else {
        input.assign(text, static_cast<size_t>(length));
    }
    return true;
}

}  // namespace

extern "C" {

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
    std::string input;
    if (CodePage != CP_UTF8 || (dwFlags != 0 && dwFlags != MB_ERR_INVALID_CHARS) ||
        cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr) ||
        !TakeInput(lpMultiByteStr, cbMultiByte, input)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool valid = true;
    const std::wstring converted = standin::WideFromUtf8(input, &valid);
    if (!valid && dwFlags == MB_ERR_INVALID_CHARS) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return Deliver(converted, lpWideCharStr, cchWideChar);
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
    std::wstring input;
    // The UTF-8 code page has no default character.
    if (CodePage != CP_UTF8 || dwFlags != 0 || lpDefaultChar || lpUsedDefaultChar ||
        cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr) ||
        !TakeInput(lpWideCharStr, cchWideChar, input)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Deliver(standin::Utf8FromWide(input), lpMultiByteStr, cbMultiByte);
}

}  // extern "C"
