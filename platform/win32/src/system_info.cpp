// Processors, memory, the Windows version, the screen and file versions.
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "standin/machine.h"
#include "standin/text.h"
#include "windows.h"
// After windows.h, as on Windows.
#include "winver.h"

namespace {

// Used when the machine has no "os_version" setting; MachineOsVersion parses it into major 10,
// minor 0 and build 19045.
constexpr char kDefaultOsVersion[] = "10.0.19045";

// A decimal setting; `fallback` when it is missing or not a number.
uint64_t NumberSetting(const std::string& key, uint64_t fallback) {
    const std::string text = standin::GetMachineSetting(key);
    if (text.empty()) {
        return fallback;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // strtoull must consume the whole text: "8" gives 8, while "8GB" stops at 'G' and so yields
    // `fallback`.
    return end != nullptr && *end == '\0' ? value : fallback;
}

// A three-part Windows version used both by GetVersionExW and by the file version built in
// GetFileVersionInfoW; parts that the setting does not supply stay 0.
struct OsVersion {
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
};

// "10.0.19045" => {10, 0, 19045}; missing parts are 0.
OsVersion MachineOsVersion() {
    const std::string text = standin::GetMachineSetting("os_version", kDefaultOsVersion);
    OsVersion version;
    DWORD* parts[] = {&version.major, &version.minor, &version.build};
    const char* cursor = text.c_str();
    // Reads up to three numbers and stops at the first one not followed by a dot: "10.0.19045"
    // fills all three, "6.1" gives {6, 1, 0}, and text that does not start with a digit leaves
    // major at 0 and stops there.
    for (DWORD* part : parts) {
        char* end = nullptr;
        *part = static_cast<DWORD>(std::strtoul(cursor, &end, 10));
        if (end == cursor || *end != '.') {
            break;
        }
        cursor = end + 1;
    }
    return version;
}

// The version block of this stand-in: a tag, then the fixed information.
struct VersionBlock {
    char tag[8];  // "HVVERSN"
    VS_FIXEDFILEINFO fixed;
};
// GetFileVersionInfoW writes this tag at the start of the caller's buffer, and VerQueryValueW
// refuses any buffer without it; the comparison covers all 8 bytes, including the terminating NUL.
constexpr char kVersionTag[8] = "HVVERSN";

// Only the last path component counts, and ASCII case is ignored:
// "C:\\Windows\\System32\\KERNEL32.DLL" and "kernel32.dll" both match, but "kernel32.dll.bak" does
// not.
bool IsKernel32(LPCWSTR fileName) {
    const std::string path = standin::Utf8FromWide(fileName);
    const size_t slash = path.find_last_of("\\/");
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return standin::AsciiLower(base) == "kernel32.dll";
}

// False with the error set when the file has no version block here.
bool HasVersionBlock(LPCWSTR fileName) {
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // kernel32.dll is the only name that gets a version block, whether or not such a file exists
    // on disk.
    if (IsKernel32(fileName)) {
        return true;
    }
    std::error_code ec;
    const bool exists = std::filesystem::exists(standin::Utf8FromWide(fileName), ec);
    // Every other name fails: an existing file reports that it has no version resource, and a
    // missing file reports that it was not found.
    SetLastError(exists ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return false;
}

}  // namespace

extern "C" {

void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
    if (lpSystemInfo == nullptr) {
        return;
    }
    // Zeroing first means every field not set below, such as the processor architecture and the
    // address range, reads as 0.
    std::memset(lpSystemInfo, 0, sizeof(*lpSystemInfo));
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    // A "processor_count" setting overrides the host's online count; when sysconf reports -1 or 0,
    // the fallback becomes 1.
    lpSystemInfo->dwNumberOfProcessors =
        static_cast<DWORD>(NumberSetting("processor_count", online > 0 ? online : 1));
    lpSystemInfo->dwPageSize = static_cast<DWORD>(::sysconf(_SC_PAGESIZE));
    // Fixed, not taken from the host.
    lpSystemInfo->dwAllocationGranularity = 65536;
}

BOOL WINAPI GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer) {
    // The caller must set dwLength to the exact structure size before the call; otherwise nothing
    // is written.
    if (lpBuffer == nullptr || lpBuffer->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct sysinfo info {};
    uint64_t total = 0;
    uint64_t available = 0;
    // If sysinfo fails, both values stay 0, and only a "total_memory" setting can then give a
    // nonzero total.
    if (::sysinfo(&info) == 0) {
        total = static_cast<uint64_t>(info.totalram) * info.mem_unit;
        available = static_cast<uint64_t>(info.freeram) * info.mem_unit;
    }
    total = NumberSetting("total_memory", total);
    // Clamped so that an override smaller than the host's free memory never reports more available
    // than total, which also keeps the subtraction below from going negative.
    available = available > total ? total : available;
    lpBuffer->ullTotalPhys = total;
    lpBuffer->ullAvailPhys = available;
    // The percentage in use, rounded down: a total of 8000 with 2000 available gives 6000 * 100 /
    // 8000 = 75; a zero total gives 0 instead of a division by zero.
    lpBuffer->dwMemoryLoad = total == 0 ? 0 : static_cast<DWORD>((total - available) * 100 / total);
    // The page-file figures repeat the physical ones.
    lpBuffer->ullTotalPageFile = total;
    lpBuffer->ullAvailPageFile = available;
    lpBuffer->ullTotalVirtual = 0x7FFE0000ULL;  // a 32-bit process's address space
    lpBuffer->ullAvailVirtual = lpBuffer->ullTotalVirtual;
    lpBuffer->ullAvailExtendedVirtual = 0;
    return TRUE;
}

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
    if (lpVersionInformation == nullptr ||
        lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The setting is parsed afresh on every call; nothing is kept between calls.
    const OsVersion version = MachineOsVersion();
    lpVersionInformation->dwMajorVersion = version.major;
    lpVersionInformation->dwMinorVersion = version.minor;
    lpVersionInformation->dwBuildNumber = version.build;
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // No service-pack text is reported.
    lpVersionInformation->szCSDVersion[0] = L'\0';
    return TRUE;
}

int WINAPI GetSystemMetrics(int nIndex) {
    // Only the screen width and height are answered; every other index returns 0.
    if (nIndex != SM_CXSCREEN && nIndex != SM_CYSCREEN) {
        return 0;
    }
    const std::string size = standin::GetMachineSetting("screen_size", "1920x1080");
    const size_t separator = size.find('x');
    if (separator == std::string::npos) {
        return 0;
    }
    // "1920x1080" splits at index 4 into "1920" for SM_CXSCREEN and "1080" for SM_CYSCREEN; atoi
    // turns a non-numeric side into 0, and a value with no 'x' has already returned 0.
    const std::string part =
        nIndex == SM_CXSCREEN ? size.substr(0, separator) : size.substr(separator + 1);
    return std::atoi(part.c_str());
}

DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle != nullptr) {
        *lpdwHandle = 0;
    }
    // The size is always that of VersionBlock, so a caller that allocates this much receives the
    // whole block from GetFileVersionInfoW.
    return HasVersionBlock(lptstrFilename) ? static_cast<DWORD>(sizeof(VersionBlock)) : 0;
}

// The handle argument is ignored.
BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
    if (lpData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!HasVersionBlock(lptstrFilename)) {
        return FALSE;
    }
    const OsVersion version = MachineOsVersion();
    VersionBlock block{};
    std::memcpy(block.tag, kVersionTag, sizeof(block.tag));
    block.fixed.dwSignature = VS_FFI_SIGNATURE;
    block.fixed.dwStrucVersion = 0x00010000;
    // For 10.0.19045 this gives MS = 0x000A0000 and LS = (19045 << 16) | 1 = 0x4A650001; only
    // minor is masked to its low 16 bits.
    block.fixed.dwFileVersionMS = (version.major << 16) | (version.minor & 0xFFFF);
    block.fixed.dwFileVersionLS = (version.build << 16) | 1;
    block.fixed.dwProductVersionMS = block.fixed.dwFileVersionMS;
    block.fixed.dwProductVersionLS = block.fixed.dwFileVersionLS;
    block.fixed.dwFileOS = 0x00040004;  // VOS_NT_WINDOWS32
    block.fixed.dwFileType = 2;         // VFT_DLL
    // Copies the smaller of dwLen and the block size, and returns TRUE either way.
    std::memcpy(lpData, &block, dwLen < sizeof(block) ? dwLen : sizeof(block));
    return TRUE;
}

BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
    // Fails without setting the last error.
    if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr || puLen == nullptr) {
        return FALSE;
    }
    // The pointer handed back points into the caller's own buffer, so it is valid only while that
    // buffer lives.
    const auto* block = static_cast<const VersionBlock*>(pBlock);
    // Only the root query "\\" is answered; any other sub-block path returns FALSE.
    if (std::memcmp(block->tag, kVersionTag, sizeof(kVersionTag)) != 0 ||
        std::wcscmp(lpSubBlock, L"\\") != 0) {
        return FALSE;
    }
    *lplpBuffer = const_cast<VS_FIXEDFILEINFO*>(&block->fixed);
    *puLen = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}

}  // extern "C"
