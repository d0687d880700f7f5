/*
 * Implements PULIB's process helpers on the Windows API: listing process ids, reading a process's
 * image path, finding or terminating processes by file name and folder, launching through
 * ShellExecuteEx, and opening web URLs. IsProcessRunning and KillProcessByName both list ids
 * through ListProcesses and compare image paths through Matches. The first lower-cases path, name
 * and folder; the second compares them as given. OpenUrl accepts only http or https URLs that have
 * a host, tries the default handler, then two browser executables that get the URL as one quoted
 * argument.
 */
#include "pulib/ProcessUtil.h"

#include <vector>

#include "pulib/FileUtil.h"
#include "pulib/PathText_p.h"
#include "pulib/StringUtil.h"
#include "pulib/WindowsInclude.h"
// After the Windows header, as the SDK requires.
#include <psapi.h>
#include <shellapi.h>

namespace PULIB {

namespace {

// Room for 40960 / 4 = 10240 ids. With more processes, K32EnumProcesses fills the buffer and the
// list is whatever fit.
constexpr DWORD kProcessListBytes = 40960;
// Every open asks for terminate access too, so a process that refuses it yields no image path and
// is not seen by IsProcessRunning either.
constexpr DWORD kOpenAccess = PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ |
                              PROCESS_TERMINATE;

bool ListProcesses(std::vector<DWORD>& ids) {
    ids.assign(kProcessListBytes / sizeof(DWORD), 0);
    DWORD needed = 0;
    if (!K32EnumProcesses(ids.data(), kProcessListBytes, &needed)) {
        return false;
    }
    // `needed` is in bytes; this shrinks the list to the ids actually written.
    ids.resize(needed / sizeof(DWORD));
    return true;
}

// "c:\\a\\b.exe" => "b.exe" (either separator); "b.exe" => "b.exe".
std::wstring FileNameOf(const std::wstring& path) {
    const size_t last = detail::LastSeparator(path);
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    // Collapsing both paths to '/' makes "c:\\a", "c:/a" and "c:\\\\a" equal; case is not folded
    // here.
    return detail::CollapseSeparators(a, L'/') == detail::CollapseSeparators(b, L'/');
}

// The name and folder match of an image path, as given (no case change).
bool Matches(const std::wstring& path, const std::wstring& name, const std::wstring& folder) {
    // GetParentPath gives no trailing separator, so a folder that ends in one does not match. An
    // empty folder matches any location.
    return FileNameOf(path) == name && (folder.empty() || SamePath(GetParentPath(path), folder));
}

bool IsWebUrl(const std::string& url) {
    const std::string lower = ToLower(url);
    size_t host = 0;
    if (lower.compare(0, 7, "http://") == 0) {
        host = 7;
    } else if (lower.compare(0, 8, "https://") == 0) {
        host = 8;
    } else {
        return false;
    }
    if (host >= url.size() || url[host] == '/' || url[host] == '?' || url[host] == '#') {
        return false;
    }
    // A control character or DEL anywhere in the URL refuses it, so no line break or tab reaches
    // the shell.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// One command-line argument that the Windows rules give back unchanged:
// quoted, with the backslashes before a quote (and before the closing quote)
// doubled and the quotes escaped.
std::string QuoteArgument(const std::string& argument) {
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // Backslashes that precede a quote are doubled and one more escapes the quote, so one
            // backslash before a quote becomes three.
            quoted.append(backslashes * 2 + 1, '\\');
            backslashes = 0;
        } else {
            quoted.append(backslashes, '\\');
            backslashes = 0;
        }
        if (c != '\\') {
            quoted += c;
        }
    }
    // Backslashes at the end are doubled so that the closing quote stays unescaped: one trailing
    // backslash becomes two.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

// ShellExecute signals success with a value above 32; a value of 32 or less is an error code.
bool Opened(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

}  // namespace

std::wstring GetProcessImagePath(uint32_t processId) {
    HANDLE process = OpenProcess(kOpenAccess, FALSE, processId);
    if (!process) {
        return std::wstring();
    }
    WCHAR buffer[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const BOOL named = QueryFullProcessImageNameW(process, 0, buffer, &size);
    CloseHandle(process);
    // On success `size` holds the characters written without the terminator. A longer path fails
    // the query and gives an empty string.
    return named ? std::wstring(buffer, size) : std::wstring();
}

bool IsProcessRunning(const std::wstring& name, const std::wstring& folder) {
    std::vector<DWORD> ids;
    if (!ListProcesses(ids)) {
        return false;
    }
    std::wstring wantedFolder = folder;
    // Only one trailing separator is dropped, so the folder can match GetParentPath's result.
    if (!wantedFolder.empty() && detail::IsSeparator(wantedFolder.back())) {
        wantedFolder.pop_back();
    }
    const std::wstring lowerName = ToLower(name);
    const std::wstring lowerFolder = ToLower(wantedFolder);
    const DWORD self = GetCurrentProcessId();
    for (DWORD id : ids) {
        // Id 0 is skipped, and so is the calling process, so the caller's own image never matches.
        if (id == 0 || id == self) {
            continue;
        }
        const std::wstring path = GetProcessImagePath(id);
        // Lower-casing all three makes the match case-insensitive, since Matches itself compares
        // exactly.
        if (!path.empty() && Matches(ToLower(path), lowerName, lowerFolder)) {
            return true;
        }
    }
    return false;
}

bool KillProcessByName(const std::wstring& name, const std::wstring& folder) {
    std::vector<DWORD> ids;
    if (!ListProcesses(ids)) {
        return false;
    }
    for (DWORD id : ids) {
        if (id == 0) {
            continue;
        }
        HANDLE process = OpenProcess(kOpenAccess, FALSE, id);
        if (!process) {
            continue;
        }
        WCHAR buffer[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        // Compared as given, with no case folding, and the calling process is not skipped.
        if (QueryFullProcessImageNameW(process, 0, buffer, &size) &&
            Matches(std::wstring(buffer, size), name, folder)) {
            TerminateProcess(process, 0);
        }
        CloseHandle(process);
    }
    // True once the list was read, whether or not any process matched; a failed termination is
    // ignored.
    return true;
}

HANDLE RunProcess(const wchar_t* file, const wchar_t* parameters, const wchar_t* folder,
                  bool show, const wchar_t* verb, HINSTANCE* instance) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // NOCLOSEPROCESS makes the returned process handle the caller's to close; NO_UI keeps error
    // dialogs from showing.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = nullptr;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = folder;
    info.nShow = show ? SW_SHOWNORMAL : SW_HIDE;
    if (!ShellExecuteExW(&info)) {
        if (instance) {
            *instance = info.hInstApp;
        }
        return nullptr;
    }
    // May be null even on success when no new process was started.
    return info.hProcess;
}

bool OpenUrl(const std::string& url) {
    // The URL comes from a data file: nothing but a web page is opened.
    if (!IsWebUrl(url)) {
        return false;
    }
    // The default handler gets the URL as the file. Only when it fails are the browser executables
    // tried, each with the URL quoted as its one argument.
    if (Opened(ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL))) {
        return true;
    }
    const std::string argument = QuoteArgument(url);
    if (Opened(ShellExecuteA(nullptr, "open", "msedge.exe", argument.c_str(), nullptr,
                             SW_SHOWNORMAL))) {
        return true;
    }
    return Opened(
        ShellExecuteA(nullptr, "open", "iexplore.exe", argument.c_str(), nullptr, SW_SHOWNORMAL));
}

}  // namespace PULIB
