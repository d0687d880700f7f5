// Code-page conversion: UTF-8 only.
#include <cstring>
#include <string>

#include "text_p.h"
#include "windows.h"

namespace {

bool IsUtf8CodePage(UINT codePage) { return codePage == CP_UTF8 || codePage == CP_ACP; }

template <class Char>
int CopyOut(const std::basic_string<Char>& text, Char* out, int room) {
    if (room == 0) {
        return static_cast<int>(text.size());
    }
    if (!out || static_cast<size_t>(room) < text.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, text.data(), text.size() * sizeof(Char));
    return static_cast<int>(text.size());
}

}  // namespace

extern "C" {

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                               int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar) {
    if (!IsUtf8CodePage(CodePage) || !lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 ||
        cchWideChar < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t length =
        cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    const std::string input(lpMultiByteStr, length);
    const std::wstring wide = standin::WideFromUtf8(input);
    // Valid UTF-8 survives the way back unchanged; anything else was replaced.
    if ((dwFlags & MB_ERR_INVALID_CHARS) && standin::Utf8FromWide(wide) != input) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return CopyOut(wide, lpWideCharStr, cchWideChar);
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               BOOL* lpUsedDefaultChar) {
    // UTF-8 has no default character: both must be null, as on Windows.
    if (!IsUtf8CodePage(CodePage) || !lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 ||
        cbMultiByte < 0 || lpDefaultChar || lpUsedDefaultChar) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t length = cchWideChar == -1 ? std::wcslen(lpWideCharStr) + 1
                                            : static_cast<size_t>(cchWideChar);
    const std::string narrow = standin::Utf8FromWide(std::wstring(lpWideCharStr, length));
    return CopyOut(narrow, lpMultiByteStr, cbMultiByte);
}

}  // extern "C"
