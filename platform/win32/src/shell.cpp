// Special folders and shell change notices.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "standin/machine.h"
#include "standin/text.h"
#include "standin/windows.h"
#include "windows.h"
// After windows.h, as on Windows.
#include "shlobj.h"

namespace {

// The low byte of a CSIDL names the folder; the high byte holds flags.
constexpr int kCsidlFolderMask = 0x00FF;
// The low byte of SHChangeNotify's flags says what the items are.
constexpr UINT kShcnfTypeMask = 0x00FF;

// A folder of the stand-in machine, relative to its root; null for another id.
const char* MachineFolderOf(int id) {
    switch (id) {
        case CSIDL_COMMON_DESKTOPDIRECTORY:
            return "common_desktop";
        case CSIDL_WINDOWS:
            return "Windows";
        case CSIDL_SYSTEM:
            return "Windows/System32";
        case CSIDL_SYSTEMX86:
            return "Windows/SysWOW64";
        case CSIDL_PROGRAM_FILES:
            return "Program Files";
        case CSIDL_PROGRAM_FILESX86:
            return "Program Files (x86)";
        case CSIDL_PROGRAM_FILES_COMMON:
            return "Program Files/Common Files";
        case CSIDL_COMMON_APPDATA:
            return "ProgramData";
        default:
            return nullptr;
    }
}

// A folder of the user, relative to the home folder ("" is the profile, the
// home folder itself); null for another id.
const char* UserFolderOf(int id) {
    switch (id) {
        case CSIDL_PROFILE:
            return "";
        case CSIDL_DESKTOPDIRECTORY:
            return "Desktop";
        case CSIDL_PERSONAL:
            return "Documents";
        case CSIDL_APPDATA:
            return "AppData/Roaming";
        case CSIDL_LOCAL_APPDATA:
            return "AppData/Local";
        default:
            return nullptr;
    }
}

std::string DescribeItem(UINT flags, LPCVOID item) {
    if (item == nullptr) {
        return "null";
    }
    if ((flags & kShcnfTypeMask) == SHCNF_PATHW) {
        return "\"" + standin::Utf8FromWide(static_cast<const wchar_t*>(item)) + "\"";
    }
    return "set";
}

}  // namespace

extern "C" {

BOOL WINAPI SHGetSpecialFolderPathW(HWND, LPWSTR pszPath, int csidl, BOOL fCreate) {
    if (pszPath == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::filesystem::path folder;
    const int id = csidl & kCsidlFolderMask;
    if (const char* machineFolder = MachineFolderOf(id)) {
        folder = standin::MachinePath(machineFolder);
    } else if (const char* userFolder = UserFolderOf(id)) {
        const char* home = std::getenv("HOME");
        if (home != nullptr && *home != '\0') {
            folder = std::filesystem::path(home);
            if (*userFolder != '\0') {
                folder /= userFolder;
            }
        }
        std::error_code ec;
        if (!folder.empty() && fCreate) {
            std::filesystem::create_directories(folder, ec);
        }
    }
    if (folder.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const std::wstring path = standin::WideFromUtf8(folder.string());
    if (path.size() + 1 > MAX_PATH) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    path.copy(pszPath, path.size());
    pszPath[path.size()] = L'\0';
    return TRUE;
}

void WINAPI SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2) {
    char head[96];
    std::snprintf(head, sizeof(head), "SHChangeNotify event=0x%08x flags=0x%04x",
                  static_cast<unsigned>(wEventId), uFlags);
    standin::AppendJournal(standin::kShellChangeJournal,
                           std::string(head) + " item1=" + DescribeItem(uFlags, dwItem1) +
                               " item2=" + DescribeItem(uFlags, dwItem2));
}

}  // extern "C"
