/*
 * Thin wrappers over Win32 calls for module paths, the Program Files folder, resources, GUIDs, the
 * UI language and the clock. GetModuleName and GetModuleDir both split the path from ModulePath at
 * its last separator, and the Current variants pass them the null module handle. The other
 * functions stand alone and keep no state.
 */
#include "pulib/SystemUtil.h"

#include "pulib/FileUtil.h"
#include "pulib/PathText_p.h"
#include "pulib/StringUtil.h"
#include "pulib/WindowsInclude.h"
// After the Windows header, as the SDK requires.
#include <objbase.h>

namespace PULIB {

namespace {

// This library's module handle: null, so that the "current module" is the
// program that loaded the plug-in.
const HMODULE kLibraryModule = nullptr;

// GetModuleFileNameW returns MAX_PATH when it had to cut the path. A cut path therefore yields the
// empty text, as does a failure, which returns 0.
std::wstring ModulePath(HMODULE module) {
    WCHAR buffer[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, buffer, MAX_PATH);
    return std::wstring(buffer, length < MAX_PATH ? length : 0);
}

struct LanguageCode {
    unsigned primary;  // the low byte of the language id
    const wchar_t* code;
};

// Chinese is decided by the whole id (see GetSystemLanguage).
const LanguageCode kLanguageCodes[] = {
    {0x01, L"ar"}, {0x07, L"de"}, {0x09, L"en"}, {0x0A, L"es"}, {0x0C, L"fr"},
    {0x10, L"it"}, {0x11, L"ja"}, {0x12, L"ko"}, {0x15, L"pl"}, {0x16, L"pt_BR"},
    {0x19, L"ru"}, {0x1E, L"th"}, {0x1F, L"tr"}, {0x21, L"id"}, {0x2A, L"vi"},
    {0x39, L"hi"}, {0x3E, L"ms"}, {0x64, L"tl"},
};

}  // namespace

std::wstring GetModuleName(HMODULE module) {
    const std::wstring path = ModulePath(module);
    const size_t last = detail::LastSeparator(path);
    return last == std::wstring::npos ? std::wstring() : path.substr(last + 1);
}

std::wstring GetModuleDir(HMODULE module) {
    const std::wstring path = ModulePath(module);
    const size_t last = detail::LastSeparator(path);
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last + 1);
}

std::wstring GetCurrentModuleName() { return GetModuleName(kLibraryModule); }

std::wstring GetCurrentModuleDir() { return GetModuleDir(kLibraryModule); }

std::wstring GetProgramFiles64Dir() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_READ, &key) == ERROR_SUCCESS) {
        // One character more than the query may fill, so the text always ends.
        WCHAR buffer[MAX_PATH + 1] = {};
        DWORD size = MAX_PATH * sizeof(WCHAR);
        const LSTATUS result = RegQueryValueExW(key, L"ProgramW6432Dir", nullptr, nullptr,
                                                reinterpret_cast<LPBYTE>(buffer), &size);
        RegCloseKey(key);
        if (result == ERROR_SUCCESS) {
            // This is reached only when the value was read; the key was closed before either
            // outcome.
            return std::wstring(buffer);
        }
    }
    WCHAR drive[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"SystemDrive", drive, MAX_PATH);
    // GetEnvironmentVariableW returns the needed size, which is larger than the buffer, when the
    // value does not fit. So length < MAX_PATH means the value was copied whole.
    if (length > 0 && length < MAX_PATH && IsDirectory(drive)) {
        return std::wstring(drive);
    }
    return std::wstring();
}

const void* LoadResourceData(HMODULE module, uint16_t type, const std::wstring& name,
                             uint32_t* size) {
    // MAKEINTRESOURCEW turns the numeric type into the pointer form the lookup takes, while the
    // name is passed as text.
    HRSRC found = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(type));
    if (!found) {
        return nullptr;
    }
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD bytes = SizeofResource(module, found);
    if (!data || bytes == 0) {
        return nullptr;
    }
    // `size` is written only on success and only when the caller passed a place for it.
    if (size) {
        *size = bytes;
    }
    return data;
}

std::string CreateGuidString() {
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) {
        return std::string();
    }
    // Eight, four, four, four and twelve hex digits plus four dashes make the 36 characters. Data1
    // is cast to unsigned long to match %08lX.
    return FormatString("%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                        static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3,
                        guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                        guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}

bool GetSystemLanguage(std::wstring& code) {
    const LANGID id = GetUserDefaultUILanguage();
    // The table's entries hold the low byte of the id, so only that byte is compared.
    const unsigned primary = id & 0xFF;
    if (primary == 0x04) {
        // Every id whose low byte is 0x04 becomes one of the two Chinese codes. These four whole
        // ids give zh_CN, and every other one gives zh_TW.
        const bool simplified = id == 0x0004 || id == 0x0804 || id == 0x1004 || id == 0x7804;
        code = simplified ? L"zh_CN" : L"zh_TW";
        return true;
    }
    for (const auto& entry : kLanguageCodes) {
        if (entry.primary == primary) {
            code = entry.code;
            return true;
        }
    }
    // An id with no entry clears `code`, so a caller never sees a stale code after false.
    code.clear();
    return false;
}

uint64_t GetCurrentTimeMs() {
    // 100-nanosecond ticks between 1601-01-01 and 1970-01-01.
    constexpr uint64_t kUnixEpochTicks = 116444736000000000ULL;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const uint64_t ticks =
        (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // FILETIME counts 100-nanosecond ticks since 1601. Subtracting the offset and dividing by
    // 10000 gives milliseconds, so kUnixEpochTicks + 10000 ticks gives 1.
    return (ticks - kUnixEpochTicks) / 10000;
}

}  // namespace PULIB
