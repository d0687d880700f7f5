/*
 * Reads device facts from Windows APIs and the registry. The OS name and version share one
 * decision in VersionText: the kernel library's file version answers for 10 and above, with the
 * registry build telling 10 from 11, and the version GetVersionExW reports covers older systems.
 * GetMacAddress lists adapters with a buffer that grows once. CreateUniqueId hashes a GUID text
 * together with the current time.
 */
#include "utils/Device.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pulib/WindowsInclude.h"
// After the Windows header; the adapter types need the socket header first.
#include <winsock2.h>
// Then the rest.
#include <iphlpapi.h>
#include <objbase.h>
#include <winver.h>

#include "utils/Text.h"

namespace n11 {

namespace {

// The first buffer handed to GetAdaptersAddresses: one 32-bit record.
constexpr ULONG kAdapterBufferSize = 376;
// Only adapters whose hardware address is exactly this long are printed.
constexpr size_t kMacLength = 6;
// Kernel major 10 is shared by both systems; a build at or above this reads as "11", so build
// 19045 gives "10" and 22631 gives "11".
constexpr DWORD kWindows11FirstBuild = 22000;

// The value "CurrentBuild" of the OS key as a number; 0 when unreadable.
long CurrentBuild() {
    char build[260] = {};
    DWORD size = sizeof(build);
    const LSTATUS status =
        RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                     "CurrentBuild", RRF_RT_REG_SZ, nullptr, build, &size);
    if (status != ERROR_SUCCESS) {
        return 0;
    }
    // strtol yields 0 for text that is not a number, so such a value falls on the "10" side, like
    // an unreadable key.
    return std::strtol(build, nullptr, 10);
}

// The version as the system reports it to this program; false when it does
// not.
bool ReportedVersion(DWORD& major, DWORD& minor) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(&info)) {
        return false;
    }
    major = info.dwMajorVersion;
    minor = info.dwMinorVersion;
    return true;
}

// The text of the version that both the name and the version give, or null
// for an unknown version: 10 and above => "10" or "11"; then "XP", "7", "8",
// "8.1" by the reported version (`xpName` for 5.1).
const char* VersionText(const char* xpName, std::string& storage) {
    uint32_t major = 0;
    if (GetKernelMajorVersion(major)) {
        // storage keeps the built text alive; the returned pointer is valid only while the
        // caller's string lives, which is why GetOsName and GetOsVersion copy it at once.
        storage =
            std::to_string(CurrentBuild() >= static_cast<long>(kWindows11FirstBuild) ? 11u : major);
        return storage.c_str();
    }
    DWORD reportedMajor = 0;
    DWORD reportedMinor = 0;
    if (!ReportedVersion(reportedMajor, reportedMinor)) {
        return nullptr;
    }
    // xpName is the one text that differs between the callers: "XP" for the name, "1" for the
    // version.
    if (reportedMajor == 5 && reportedMinor == 1) {
        return xpName;
    }
    if (reportedMajor == 6) {
        switch (reportedMinor) {
            case 1:
                return "7";
            case 2:
                return "8";
            case 3:
                return "8.1";
            default:
                break;
        }
    }
    return nullptr;
}

}  // namespace

bool GetKernelMajorVersion(uint32_t& major) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(L"kernel32.dll", &handle);
    if (size == 0) {
        return false;
    }
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(L"kernel32.dll", handle, size, block.data())) {
        return false;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length) ||
        fixed == nullptr || length < sizeof(VS_FIXEDFILEINFO)) {
        return false;
    }
    // The high word of the most significant part is the major number, e.g. 10 for a 10.0.x file
    // version.
    const uint32_t found = HIWORD(fixed->dwFileVersionMS);
    // Below 10 the function fails, which leaves older systems to the reported version.
    if (found < 10) {
        return false;
    }
    major = found;
    return true;
}

std::string GetOsName() {
    std::string storage;
    const char* version = VersionText("XP", storage);
    return version == nullptr ? std::string("unknown OperatingSystem.")
                              : std::string("Microsoft Windows ") + version;
}

std::string GetOsVersion() {
    std::string storage;
    const char* version = VersionText("1", storage);
    return version == nullptr ? std::string("-1") : std::string(version);
}

std::string GetMacAddress() {
    ULONG size = kAdapterBufferSize;
    // ULONGLONG elements keep the records aligned.
    std::vector<ULONGLONG> buffer(size / sizeof(ULONGLONG) + 1);
    ULONG result = GetAdaptersAddresses(
        AF_UNSPEC, 0, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
    // A buffer that is too small makes the call write the size it needs into size, and the retry
    // uses it. If the adapters change between the calls, the second call can still fail, and the
    // result is then empty.
    if (result == ERROR_BUFFER_OVERFLOW) {
        // Rounding down and then adding one element keeps the buffer at least size bytes: 1000
        // bytes give 126 elements, which is 1008 bytes.
        buffer.assign(size / sizeof(ULONGLONG) + 1, 0);
        result = GetAdaptersAddresses(
            AF_UNSPEC, 0, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
    }
    if (result != ERROR_SUCCESS) {
        return {};
    }
    for (auto* adapter = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        // Adapters with another address length are skipped; the first 6-byte one in the system's
        // order wins.
        if (adapter->PhysicalAddressLength != kMacLength) {
            continue;
        }
        const BYTE* a = adapter->PhysicalAddress;
        char text[32];
        std::snprintf(text, sizeof(text), "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3],
                      a[4], a[5]);
        return text;
    }
    return {};
}

std::string GetScreenSize() {
    // GetSystemMetrics measures the primary display only.
    return std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "*" +
           std::to_string(GetSystemMetrics(SM_CYSCREEN));
}

uint32_t GetProcessorCount() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
}

bool GetTotalPhysicalMemory(uint64_t& bytes) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status)) {
        return false;
    }
    bytes = status.ullTotalPhys;
    return true;
}

bool CreateGuidText(std::string& text) {
    GUID guid{};
    // FAILED covers every failing HRESULT, so text is written only on success.
    if (FAILED(CoCreateGuid(&guid))) {
        return false;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    text = buffer;
    return true;
}

bool CreateUniqueId(std::string& id) {
    std::string guid;
    if (!CreateGuidText(guid)) {
        return false;
    }
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // The hashed text is the GUID, "-" and the decimal millisecond count, so the id has a digest's
    // fixed length however long the input is.
    id = Md5Hex(guid + "-" + std::to_string(milliseconds.count()));
    return true;
}

}  // namespace n11
