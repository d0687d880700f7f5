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

// The special folders the stand-in knows: folders of the machine, relative to
// its root, and folders of the user, relative to the home folder ("" is the
// profile, the home folder itself).
struct SpecialFolder {
    int id;
    bool ofMachine;
    const char* path;
};
constexpr SpecialFolder kSpecialFolders[] = {
    {CSIDL_COMMON_DESKTOPDIRECTORY, true, "common_desktop"},
    {CSIDL_WINDOWS, true, "Windows"},
    {CSIDL_SYSTEM, true, "Windows/System32"},
    {CSIDL_SYSTEMX86, true, "Windows/SysWOW64"},
    {CSIDL_PROGRAM_FILES, true, "Program Files"},
    {CSIDL_PROGRAM_FILESX86, true, "Program Files (x86)"},
    {CSIDL_PROGRAM_FILES_COMMON, true, "Program Files/Common Files"},
    {CSIDL_COMMON_APPDATA, true, "ProgramData"},
    {CSIDL_PROFILE, false, ""},
    {CSIDL_DESKTOPDIRECTORY, false, "Desktop"},
    {CSIDL_PERSONAL, false, "Documents"},
    {CSIDL_APPDATA, false, "AppData/Roaming"},
    {CSIDL_LOCAL_APPDATA, false, "AppData/Local"},
};

// The folder's path; empty for an id the stand-in does not know, and for a
// user's folder without a home folder. The machine's are created.
std::filesystem::path SpecialFolderPath(int id, bool create) {
    for (const SpecialFolder& folder : kSpecialFolders) {
        if (folder.id != id) {
            continue;
        }
        if (folder.ofMachine) {
            return standin::MachinePath(folder.path);
        }
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') {
            return {};
        }
        std::filesystem::path path(home);
        if (*folder.path != '\0') {
            path /= folder.path;
        }
        std::error_code ec;
        if (create) {
            std::filesystem::create_directories(path, ec);
        }
        return path;
    }
    return {};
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
    const std::filesystem::path folder = SpecialFolderPath(csidl & kCsidlFolderMask, fCreate);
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
