// Shell execution: programs started with posix_spawn (never through a shell),
// web URLs handed to the machine's URL opener, the Windows command-line
// rules, and the "shell" journal.
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "process_p.h"
#include "standin/machine.h"
#include "standin/text.h"
#include "windows.h"
// After windows.h, as on Windows.
#include "shellapi.h"

// The process's current environment, which every spawned child inherits.
extern char** environ;

namespace {

constexpr INT_PTR kStarted = 42;  // any result above 32 means success

// Only space and tab separate arguments.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The arguments that follow the program name, from `position` on.
std::vector<std::wstring> SplitArguments(const std::wstring& line, size_t position) {
    // Backslashes count only before a quote. For example, `a\\\"b` gives a\"b, and `C:\dir\` stays
    // as it is. `"a b" c` gives {a b, c}. A lone `""` gives one empty argument, because an
    // argument is pushed whenever any non-blank character starts it.
    std::vector<std::wstring> arguments;
    size_t i = position;
    const size_t n = line.size();
    for (;;) {
        while (i < n && IsBlank(line[i])) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        std::wstring argument;
        bool quoted = false;
        // An open quote keeps blanks inside the argument. A line that ends inside quotes simply
        // ends the argument.
        while (i < n && (quoted || !IsBlank(line[i]))) {
            if (line[i] == L'\\') {
                size_t count = 0;
                while (i < n && line[i] == L'\\') {
                    ++count;
                    ++i;
                }
                if (i < n && line[i] == L'"') {
                    // 2n => n and the quote still counts; 2n+1 => n and a literal quote.
                    argument.append(count / 2, L'\\');
                    if (count % 2 == 1) {
                        argument += L'"';
                        ++i;
                    }
                } else {
                    argument.append(count, L'\\');
                }
            } else if (line[i] == L'"') {
                if (quoted && i + 1 < n && line[i + 1] == L'"') {
                    argument += L'"';  // "" inside quotes
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += line[i++];
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

// The program name has its own rule. A leading quote runs to the next quote, with no backslash
// handling, and an unquoted name runs to the first blank. Text right after the closing quote
// starts the next argument, so `"a"b` gives {a, b}. An unclosed quote takes the rest of the line
// as the name.
std::vector<std::wstring> SplitCommandLine(const std::wstring& line) {
    std::vector<std::wstring> arguments;
    size_t i = 0;
    std::wstring program;
    if (!line.empty() && line[0] == L'"') {
        const size_t close = line.find(L'"', 1);
        program = line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
        i = close == std::wstring::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && !IsBlank(line[i])) {
            program += line[i++];
        }
    }
    arguments.push_back(std::move(program));
    for (auto& argument : SplitArguments(line, i)) {
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::string OwnProgramPath() {
    // The buffer is zero-filled and holds up to 4096 wide units.
    WCHAR buffer[4096] = {};
    GetModuleFileNameW(nullptr, buffer, 4096);
    return standin::Utf8FromWide(buffer);
}

// One journal field: control characters would break the line.
std::string Field(const std::string& text) {
    // Tab is below 0x20 as well, so a field can never add a column to the tab-separated journal
    // line.
    std::string out(text);
    for (auto& c : out) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = '?';
        }
    }
    return out;
}

// One ShellExecute call as UTF-8 text, passed unchanged to Execute and to the journal.
struct Request {
    const char* function;
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    int show = SW_SHOWNORMAL;
    // Set only when the caller asked for the process handle.
    bool wantHandle = false;
};

struct Outcome {
    // `action` is the journal's last column, for example "refused" or "pid=123".
    INT_PTR code = 0;  // above 32: success; else the SE_ERR_ value
    DWORD error = ERROR_SUCCESS;
    HANDLE process = nullptr;
    std::string action;
};

Outcome Failure(INT_PTR code, DWORD error, const std::string& action = "refused") {
    Outcome outcome;
    outcome.code = code;
    outcome.error = error;
    outcome.action = action;
    return outcome;
}

// Passes only for a regular file that this process may execute. Directories and non-executable
// files fail.
bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Any kind of entry counts, including a directory.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The path as seen from the caller's working folder: the child starts in
// another folder, where a relative path would name something else.
std::string FromHere(const std::string& path) {
    // When absolute() fails, the path is returned unchanged.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

// "Launcher.exe" => <folder>/Launcher.exe when it exists there, else the
// first executable of that name along PATH; a name with a separator is a path
// (relative to the folder). The result is absolute; empty when nothing was
// found.
std::string ResolveProgram(const std::string& file, const std::string& folder) {
    // Expects a non-empty `file`, as both callers make sure. An empty folder means the current
    // one.
    const std::string base = folder.empty() ? std::string(".") : folder;
    if (file[0] == '/') {
        return file;
    }
    // A name found directly in the folder wins even if it is not executable. Execute checks that
    // later. A name with '/' is always taken relative to the folder, whether it exists or not.
    if (file.find('/') != std::string::npos || Exists(base + "/" + file)) {
        return FromHere(base + "/" + file);
    }
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "";
    size_t start = 0;
    // `<=` also tries the entry after a trailing ':'. Empty entries mean ".", so PATH
    // "/usr/bin::/bin" tries /usr/bin, . and /bin. An unset PATH tries only ./file.
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string dir = list.substr(start, end - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + file;
        if (IsExecutableFile(candidate)) {
            return FromHere(candidate);
        }
        start = end + 1;
    }
    return {};
}

// Starts the program with these arguments; pid or -1 with errno's value.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& folder, int& error) {
    // The argv pointers aim into `arguments`, which outlives the posix_spawn call.
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) {
        // The child changes folder before exec, which is why ResolveProgram hands back absolute
        // paths.
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    // The child starts with no blocked signal and default handlers, whatever
    // the calling thread had.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawn does no PATH search, so arguments[0] must already be a path. Its error number
    // comes back through `error`.
    error = posix_spawn(&pid, arguments[0].c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Maps a posix_spawn error to a shell code and a Win32 error. ERROR_BAD_FORMAT also serves as the
// shell code, and any unlisted error counts as having no association.
Outcome SpawnFailure(int error) {
    switch (error) {
        case ENOENT:
            return Failure(SE_ERR_FNF, ERROR_FILE_NOT_FOUND, "spawn failed");
        case EACCES:
        case EPERM:
            return Failure(SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED, "spawn failed");
        case ENOEXEC:
            return Failure(ERROR_BAD_FORMAT, ERROR_BAD_EXE_FORMAT, "spawn failed");
        case ENOMEM:
            return Failure(SE_ERR_OOM, ERROR_NOT_ENOUGH_MEMORY, "spawn failed");
        default:
            return Failure(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, "spawn failed");
    }
}

// "https:..." => "https"; empty when the text does not start with a scheme of
// two or more characters (a drive letter "C:" is no scheme).
std::string SchemeOf(const std::string& text) {
    // Scans the run of scheme characters. For example, "C:\x" stops at 1 character and is no
    // scheme, "mailto:x" gives "mailto", and "3d:x" fails because a scheme must start with a
    // letter.
    size_t i = 0;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) ||
                               text[i] == '+' || text[i] == '-' || text[i] == '.')) {
        ++i;
    }
    if (i < 2 || i >= text.size() || text[i] != ':' ||
        !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return {};
    }
    return standin::AsciiLower(text.substr(0, i));
}

bool IsWebUrl(const std::string& url) {
    const std::string scheme = SchemeOf(url);
    if (scheme != "http" && scheme != "https") {
        return false;
    }
    const size_t host = scheme.size() + 3;
    if (url.compare(scheme.size(), 3, "://") != 0 || host >= url.size() ||
        std::strchr("/?#", url[host])) {
        return false;
    }
    // Control characters and DEL anywhere in the URL are refused, so the opener never receives
    // them.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// Only http and https URLs are accepted. Any other scheme fails with no association.
Outcome OpenUrl(const std::string& url) {
    if (!IsWebUrl(url)) {
        return Failure(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
    }
    const std::string opener = standin::GetMachineSetting("url_opener");
    Outcome outcome;
    // With no opener configured, the URL counts as opened. It is only recorded in the journal.
    if (opener.empty()) {
        outcome.code = kStarted;
        outcome.action = "journalled";
        return outcome;
    }
    // With an empty folder, a bare opener name present in the current folder wins over PATH.
    const std::string program = ResolveProgram(opener, {});
    int error = ENOENT;
    // The URL is the opener's single argument, passed straight to exec with no shell in between.
    const pid_t pid = program.empty() ? -1 : Spawn({program, url}, {}, error);
    if (pid < 0) {
        return Failure(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, "opener failed");
    }
    // The opener's process is adopted without a handle.
    standin::AdoptChildProcess(pid, false);
    outcome.code = kStarted;
    outcome.action = "opener pid=" + std::to_string(pid);
    return outcome;
}

Outcome Execute(const Request& request) {
    // The verb is case-insensitive. Empty, "open" and "runas" are handled the same way, and
    // "runas" gets no extra rights.
    const std::string verb = standin::AsciiLower(request.verb);
    if (!verb.empty() && verb != "open" && verb != "runas") {
        return Failure(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
    }
    if (request.file.empty()) {
        return Failure(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
    }
    // Anything with a scheme goes to OpenUrl before the folder is checked, so the folder does not
    // matter for URLs.
    if (!SchemeOf(request.file).empty()) {
        return OpenUrl(request.file);
    }
    struct stat info {};
    // A folder, when given, must be an existing directory.
    if (!request.directory.empty() &&
        (::stat(request.directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        return Failure(SE_ERR_PNF, ERROR_PATH_NOT_FOUND);
    }
    const std::string program = ResolveProgram(request.file, request.directory);
    // A missing program gives "file not found". A program that exists but cannot be run gives "no
    // association".
    if (program.empty() || !Exists(program)) {
        return Failure(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
    }
    if (!IsExecutableFile(program)) {
        return Failure(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
    }
    std::vector<std::string> arguments{program};
    // Parameters use the argument rules only, from position 0, since no program name leads them.
    for (const auto& argument :
         SplitArguments(standin::WideFromUtf8(request.parameters), 0)) {
        arguments.push_back(standin::Utf8FromWide(argument));
    }
    int error = 0;
    const pid_t pid = Spawn(arguments, request.directory, error);
    if (pid < 0) {
        return SpawnFailure(error);
    }
    Outcome outcome;
    outcome.code = kStarted;
    // A process handle comes back only when the caller asked for one.
    outcome.process = standin::AdoptChildProcess(pid, request.wantHandle);
    outcome.action = "pid=" + std::to_string(pid);
    return outcome;
}

// Every request, successful or not, adds one tab-separated line to the "shell" journal. The
// function name and the action are written without Field, because both come from this file.
Outcome ExecuteAndJournal(const Request& request) {
    Outcome outcome = Execute(request);
    standin::AppendJournal(
        "shell", std::string(request.function) + "\t" + Field(request.verb) + "\t" +
                     Field(request.file) + "\t" + Field(request.parameters) + "\t" +
                     Field(request.directory) + "\t" + std::to_string(request.show) + "\t" +
                     std::to_string(outcome.code) + "\t" + outcome.action);
    return outcome;
}

}  // namespace

extern "C" {

// Frees a block made with malloc, such as the one CommandLineToArgvW returns, and returns null as
// success.
HLOCAL WINAPI LocalFree(HLOCAL hMem) {
    std::free(hMem);
    return nullptr;
}

// Splits a command line into a single malloc'd block, which is freed with LocalFree.
LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs) {
    if (!pNumArgs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A null or empty line yields one argument, the path of this process's own program.
    const std::vector<std::wstring> arguments =
        (lpCmdLine && *lpCmdLine) ? SplitCommandLine(lpCmdLine)
                                  : std::vector<std::wstring>{standin::WideFromUtf8(
                                        OwnProgramPath())};
    // One block: the pointer array (null-terminated), then the texts.
    size_t size = (arguments.size() + 1) * sizeof(LPWSTR);
    // For example, the arguments "a" and "bc" take 3 pointers (the array plus its null end)
    // followed by 2 + 3 wide units.
    for (const auto& argument : arguments) {
        size += (argument.size() + 1) * sizeof(WCHAR);
    }
    auto* block = static_cast<LPWSTR*>(std::malloc(size));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The texts start right after the null-terminated pointer array, inside the same block.
    auto* text = reinterpret_cast<WCHAR*>(block + arguments.size() + 1);
    for (size_t i = 0; i < arguments.size(); ++i) {
        block[i] = text;
        std::memcpy(text, arguments[i].c_str(), (arguments[i].size() + 1) * sizeof(WCHAR));
        text += arguments[i].size() + 1;
    }
    block[arguments.size()] = nullptr;
    *pNumArgs = static_cast<int>(arguments.size());
    return block;
}

BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo) {
    // cbSize must match exactly. Any other size is refused before anything is read.
    if (!pExecInfo || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Request request;
    request.function = "ShellExecuteExW";
    request.verb = standin::Utf8FromWide(pExecInfo->lpVerb);
    request.file = standin::Utf8FromWide(pExecInfo->lpFile);
    request.parameters = standin::Utf8FromWide(pExecInfo->lpParameters);
    request.directory = standin::Utf8FromWide(pExecInfo->lpDirectory);
    request.show = pExecInfo->nShow;
    request.wantHandle = (pExecInfo->fMask & SEE_MASK_NOCLOSEPROCESS) != 0;
    const Outcome outcome = ExecuteAndJournal(request);
    // hInstApp gets the code either way, and hProcess stays null unless a process was started and
    // its handle was asked for.
    pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(outcome.code);
    pExecInfo->hProcess = outcome.process;
    if (outcome.code <= 32) {
        SetLastError(outcome.error);
        return FALSE;
    }
    return TRUE;
}

// Narrow counterpart of ShellExecuteExW. It never returns a process handle, and null strings count
// as empty.
HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                               LPCSTR lpDirectory, INT nShowCmd) {
    Request request;
    request.function = "ShellExecuteA";
    request.verb = lpOperation ? lpOperation : "";
    request.file = lpFile ? lpFile : "";
    request.parameters = lpParameters ? lpParameters : "";
    request.directory = lpDirectory ? lpDirectory : "";
    request.show = nShowCmd;
    const Outcome outcome = ExecuteAndJournal(request);
    // The last error is set only on failure. A result above 32 means the start worked.
    if (outcome.code <= 32) {
        SetLastError(outcome.error);
    }
    return reinterpret_cast<HINSTANCE>(outcome.code);
}

}  // extern "C"
