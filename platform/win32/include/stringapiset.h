// Stand-in for <stringapiset.h>: conversions between multi-byte and wide text.
// Only the UTF-8 code page is supported; WCHAR is wchar_t, so a wide string
// here holds one code unit per code point.
#pragma once

#include "winnt.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef BOOL* LPBOOL;

// Needed by the logging core (UTF-8 <=> wide text of its records), with
// winnls.h's CP_UTF8 and MB_ERR_INVALID_CHARS. A length
// of -1 means the input ends at its first zero, which is then converted too
// and counted in the result. An output size of 0 asks for the size needed.
// Invalid input becomes U+FFFD, unless MultiByteToWideChar's flags are
// MB_ERR_INVALID_CHARS. Failures return 0 with the last error set:
// ERROR_INVALID_PARAMETER (code page, flags, lengths or pointers),
// ERROR_NO_UNICODE_TRANSLATION (invalid input with MB_ERR_INVALID_CHARS) or
// ERROR_INSUFFICIENT_BUFFER.
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar);

#ifdef __cplusplus
}
#endif
