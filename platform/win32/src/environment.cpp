// The process environment.
#include <cstdlib>
#include <string>

#include "standin/text.h"
#include "windows.h"

extern "C" {

// Returns the length without terminator on success, and the size needed with terminator when the
// buffer is null or too small. An empty value returns 0 with ERROR_SUCCESS set, unlike a missing
// one.
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
    const char* value = lpName ? std::getenv(standin::Utf8FromWide(lpName).c_str()) : nullptr;
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const std::wstring wide = standin::WideFromUtf8(value);
    if (!lpBuffer || wide.size() + 1 > nSize) {
        return static_cast<DWORD>(wide.size() + 1);
    }
    wide.copy(lpBuffer, wide.size());
    lpBuffer[wide.size()] = L'\0';
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(wide.size());
}

}  // extern "C"
