// Stand-in for <stringapiset.h>: code-page conversion. Only UTF-8 (CP_UTF8,
// and CP_ACP, which is UTF-8 here) is known; WCHAR text is the platform's
// wchar_t. Invalid input becomes U+FFFD unless MB_ERR_INVALID_CHARS asks for
// ERROR_NO_UNICODE_TRANSLATION.
#pragma once

#include "windows_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Needed by PULIB::Utf8ToWString and PULIB::WStringToUtf8.
#define CP_ACP 0
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008

// A length of -1 reads up to and including the terminator. A size of 0 asks
// for the size needed.
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                               int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                               int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                               LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar);

#ifdef __cplusplus
}
#endif
