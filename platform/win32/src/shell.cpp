// Special folders and shell change notices.
#include <cstdio>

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

BOOL WINAPI SHGetSpecialFolderPathW(HWND, LPWSTR pszPath, int csidl, BOOL) {
    if (pszPath == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring path;
    switch (csidl & kCsidlFolderMask) {
        case CSIDL_COMMON_DESKTOPDIRECTORY:
            path = standin::WideFromUtf8(standin::MachinePath("common_desktop").string());
            break;
        default:
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
    }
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
