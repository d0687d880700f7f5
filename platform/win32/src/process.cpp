// Processes: the /proc list, process handles over pidfds, waiting, exit codes
// and termination. Children that ShellExecuteExW started are reaped by a
// thread each, which keeps their exit code for every handle that names them.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>

#include "error_p.h"
#include "process_p.h"
#include "standin/machine.h"
#include "standin/text.h"
#include "waitable_p.h"
#include "windows.h"

namespace {

// Through syscall(): glibc 2.36's <sys/pidfd.h> lacks the C++ linkage guards.
int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
// Signals through the pidfd rather than the numeric id, so SIGKILL reaches the process the pidfd
// was opened for even when its id has since been reused; returns 0, or -1 with errno set.
int PidfdKill(int pidfd) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0));
}

// The start time of a process (clock ticks since boot, /proc/<pid>/stat field
// 22): with the id it names one process for good. 0 when unknown.
unsigned long long StartTime(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name in field 2 sits in parentheses and may itself hold ')' or spaces, so the
    // last ')' ends it. For example, "123 (a b) S 1 …" leaves " S 1 …", whose first word is field
    // 3.
    const size_t commEnd = stat.rfind(')');
    if (commEnd == std::string::npos) {
        return 0;
    }
    std::istringstream fields(stat.substr(commEnd + 1));
    std::string field;
    // Counts fields 3 through 22; a line that is short, missing or unreadable fails the stream and
    // falls through to 0.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            return std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    return 0;
}

// A process that terminates another machine process leaves the exit code it
// gave in the machine folder, so that the process's parent reports it as
// Windows would (SIGKILL itself carries no code).
std::filesystem::path TerminationRecord(pid_t pid, unsigned long long startTime) {
    // The record is named "<pid>-<start time>", for example pid 4321 started at tick 98765 gives
    // "4321-98765". A later process that reuses the id has another start time, so it never picks
    // up the record.
    return standin::MachinePath("terminations") /
           (std::to_string(pid) + "-" + std::to_string(startTime));
}

// Reads one unsigned number and then deletes the file, so a record is consumed once. A missing or
// non-numeric file gives nullopt, and errors from the removal are ignored.
std::optional<DWORD> TakeTerminationRecord(pid_t pid, unsigned long long startTime) {
    const std::filesystem::path record = TerminationRecord(pid, startTime);
    std::ifstream in(record);
    unsigned long code = 0;
    if (!(in >> code)) {
        return std::nullopt;
    }
    in.close();
    std::error_code ec;
    std::filesystem::remove(record, ec);
    return static_cast<DWORD>(code);
}

// A child of this process: its end, as the reaper saw it.
struct ChildState {
    // Guards every field below; `exited` turns true once, under this mutex, and `ended` is then
    // notified.
    std::mutex mutex;
    std::condition_variable ended;
    bool exited = false;
    // Stays STILL_ACTIVE until the reaper stores the real code.
    DWORD exitCode = STILL_ACTIVE;
    std::optional<DWORD> terminateCode;  // set by TerminateProcess before the kill
};

// Holds only children not yet reaped: AdoptChildProcess adds them and Reap erases them, so an
// OpenProcess after the reap gets no child state.
struct ChildTable {
    std::mutex mutex;
    std::unordered_map<pid_t, std::shared_ptr<ChildState>> children;
};

ChildTable& Children() {
    // Never destroyed: reaper threads may still run at exit.
    static auto* table = new ChildTable;
    return *table;
}

// The shared pointer keeps a state alive for handles that hold it even after Reap erases the table
// entry.
std::shared_ptr<ChildState> FindChild(pid_t pid) {
    ChildTable& table = Children();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.children.find(pid);
    return it == table.children.end() ? nullptr : it->second;
}

void Reap(pid_t pid, std::shared_ptr<ChildState> state) {
    // Wait for the end without reaping, so that the ended process can still be
    // told from a later one with the same id.
    siginfo_t ended{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    // Read while the ended child is still unreaped, so /proc still holds its stat and the start
    // time matches the record a terminating process named.
    const unsigned long long startTime = StartTime(pid);
    int status = 0;
    pid_t waited = -1;
    do {
        // This call does the actual reaping, retried on EINTR.
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    {
        ChildTable& table = Children();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.children.erase(pid);
    }
    // Only SIGKILL looks for a termination code; another signal falls to 128 + signal, for example
    // SIGTERM (15) gives 143.
    const bool killed = waited >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    const std::optional<DWORD> recorded =
        killed ? TakeTerminationRecord(pid, startTime) : std::nullopt;
    std::lock_guard<std::mutex> lock(state->mutex);
    if (waited < 0) {
        state->exitCode = 0;  // reaped elsewhere: the status is lost
    } else if (WIFEXITED(status)) {
        state->exitCode = static_cast<DWORD>(WEXITSTATUS(status));
    } else if (killed && state->terminateCode) {
        state->exitCode = *state->terminateCode;
    } else if (killed && recorded) {
        state->exitCode = *recorded;
    } else if (WIFSIGNALED(status)) {
        state->exitCode = static_cast<DWORD>(128 + WTERMSIG(status));
    } else {
        state->exitCode = 0;
    }
    // Set and notified under the state mutex, so waiters in Wait and readers in ExitCode see the
    // code and the flag together.
    state->exited = true;
    state->ended.notify_all();
}

// Owns the pidfd and closes it in the destructor. `child_` is set only for a process this process
// adopted; then waits and exit codes come from the reaper's ChildState instead of the pidfd.
class ProcessObject : public standin::WaitableObject {
public:
    ProcessObject(pid_t pid, int pidfd, DWORD access, std::shared_ptr<ChildState> child)
        : pid_(pid), pidfd_(pidfd), access_(access), child_(std::move(child)) {}
    ~ProcessObject() override { ::close(pidfd_); }

    pid_t pid() const { return pid_; }
    // True when any one of the needed bits was granted, so passing two rights, as
    // GetExitCodeProcess does, accepts either of them.
    bool may(DWORD needed) const { return (access_ & needed) != 0; }

    DWORD Wait(DWORD milliseconds) override {
        if (!may(SYNCHRONIZE)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return WAIT_FAILED;
        }
        if (child_) {
            std::unique_lock<std::mutex> lock(child_->mutex);
            auto exited = [this] { return child_->exited; };
            if (milliseconds == INFINITE) {
                child_->ended.wait(lock, exited);
                return WAIT_OBJECT_0;
            }
            // With the predicate, wait_for returns its final value, so a spurious wakeup is not
            // counted as the end; a timeout of 0 just checks it.
            return child_->ended.wait_for(lock, std::chrono::milliseconds(milliseconds), exited)
                       ? WAIT_OBJECT_0
                       : WAIT_TIMEOUT;
        }
        return PollEnd(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }

    bool HasEnded() {
        if (child_) {
            std::lock_guard<std::mutex> lock(child_->mutex);
            return child_->exited;
        }
        return PollEnd(0);
    }

    DWORD ExitCode() {
        if (child_) {
            std::lock_guard<std::mutex> lock(child_->mutex);
            return child_->exitCode;
        }
        // For a process that is not our child, only a code given through this handle's own
        // Terminate is known; otherwise an ended process reports 0.
        if (!PollEnd(0)) {
            return STILL_ACTIVE;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        return terminateCode_.value_or(0);
    }

    // 0, or the Windows error.
    DWORD Terminate(UINT exitCode) {
        if (child_) {
            std::lock_guard<std::mutex> lock(child_->mutex);
            // Only the first code is kept, and only while the child still runs, so a child that
            // already exited keeps its real status.
            if (!child_->exited && !child_->terminateCode) {
                child_->terminateCode = exitCode;
            }
        }
        std::filesystem::path record;
        if (!child_) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!terminateCode_) {
                terminateCode_ = exitCode;
            }
            // Written before the kill, so the record exists by the time the process's parent reaps
            // it and reads it in Reap.
            record = TerminationRecord(pid_, StartTime(pid_));
            std::ofstream(record) << exitCode << "\n";
        }
        // On failure the record is removed, so no stale code is left for the parent to find.
        if (PidfdKill(pidfd_) != 0) {
            const int error = errno;
            std::error_code ec;
            if (!record.empty()) {
                std::filesystem::remove(record, ec);
            }
            // A process that has ended can no longer be terminated.
            return error == ESRCH ? static_cast<DWORD>(ERROR_ACCESS_DENIED)
                                  : standin::WinErrorFromErrno(error);
        }
        return ERROR_SUCCESS;
    }

private:
    // True once the process has ended (its pidfd turns readable).
    bool PollEnd(DWORD milliseconds) {
        pollfd entry{pidfd_, POLLIN, 0};
        DWORD left = milliseconds;
        for (;;) {
            // poll takes an int, so long timeouts are sliced: 3,000,000,000 ms first waits
            // 2,147,483,647 ms, leaving 852,516,353 for a second slice.
            const int slice =
                milliseconds == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(left, INT_MAX));
            const int ready = ::poll(&entry, 1, slice);
            if (ready > 0) {
                return true;
            }
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            // Stops on a poll error or once the time left is used up; an INFINITE wait returns 0
            // from poll only on error, since -1 never times out.
            if (ready < 0 || milliseconds == INFINITE || left <= static_cast<DWORD>(slice)) {
                return false;
            }
            left -= static_cast<DWORD>(slice);
        }
    }

    const pid_t pid_;
    const int pidfd_;
    const DWORD access_;
    const std::shared_ptr<ChildState> child_;
    // Guards terminateCode_.
    std::mutex mutex_;
    std::optional<DWORD> terminateCode_;  // of a process that is not our child
};

// The executable's path, or empty with the errno of the failure.
std::string ImagePath(pid_t pid, int& error) {
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::string buffer(PATH_MAX, '\0');
    // readlink writes no terminator, so its returned length sizes the string.
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length <= 0) {
        // An empty link is reported as ENOENT.
        error = length < 0 ? errno : ENOENT;
        return {};
    }
    buffer.resize(static_cast<size_t>(length));
    // A program whose file was replaced since it started still has its name.
    const std::string deleted = " (deleted)";
    // For example "/usr/bin/app (deleted)" becomes "/usr/bin/app".
    if (buffer.size() > deleted.size() &&
        buffer.compare(buffer.size() - deleted.size(), deleted.size(), deleted) == 0) {
        buffer.resize(buffer.size() - deleted.size());
    }
    return buffer;
}

}  // namespace

namespace standin {

// The state is in the table before the reaper starts, so an OpenProcess on this pid already shares
// it. Each child gets its own detached thread.
HANDLE AdoptChildProcess(pid_t pid, bool wantHandle) {
    auto state = std::make_shared<ChildState>();
    {
        ChildTable& table = Children();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.children[pid] = state;
    }
    // The pidfd is taken before the reaper can reap, so it names this child.
    const int pidfd = wantHandle ? PidfdOpen(pid) : -1;
    std::thread(Reap, pid, state).detach();
    // With no handle wanted, or when pidfd_open fails, the reaper still runs and null is returned.
    if (pidfd < 0) {
        return nullptr;
    }
    return MakeHandle(std::make_shared<ProcessObject>(pid, pidfd, PROCESS_ALL_ACCESS, state));
}

}  // namespace standin

extern "C" {

// Numeric /proc entries are process ids. The call stops when the buffer is full and reports bytes
// written: cb 40 gives room for 10 ids, and cb 0 stops at the first id with 0 needed.
BOOL WINAPI K32EnumProcesses(DWORD* lpidProcess, DWORD cb, LPDWORD lpcbNeeded) {
    if (!lpcbNeeded || (cb > 0 && !lpidProcess)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        SetLastError(standin::WinErrorFromErrno(errno));
        return FALSE;
    }
    const DWORD room = cb / sizeof(DWORD);
    DWORD count = 0;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        // Rejects names such as "self" or "12ab", 0, and values above 32 bits.
        if (*entry->d_name == '\0' || *end != '\0' || pid == 0 || pid > UINT32_MAX) {
            continue;
        }
        if (count == room) {
            break;
        }
        lpidProcess[count++] = static_cast<DWORD>(pid);
    }
    ::closedir(proc);
    *lpcbNeeded = count * static_cast<DWORD>(sizeof(DWORD));
    return TRUE;
}

// The inherit flag is ignored. FindChild attaches the reaper's state when the pid is a child this
// process adopted, so such a handle reports the real exit code.
HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL, DWORD dwProcessId) {
    const auto pid = static_cast<pid_t>(dwProcessId);
    if (pid <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int pidfd = PidfdOpen(pid);
    if (pidfd < 0) {
        // ESRCH (no such process) and EINVAL map to ERROR_INVALID_PARAMETER.
        SetLastError(errno == ESRCH || errno == EINVAL ? static_cast<DWORD>(ERROR_INVALID_PARAMETER)
                                                       : standin::WinErrorFromErrno(errno));
        return nullptr;
    }
    return standin::MakeHandle(
        std::make_shared<ProcessObject>(pid, pidfd, dwDesiredAccess, FindChild(pid)));
}

BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    const auto process = standin::LookupHandleAs<ProcessObject>(hProcess);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!process->may(PROCESS_TERMINATE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Ending itself goes through _exit with the code, without destructors or atexit handlers, and
    // never returns.
    if (process->pid() == ::getpid()) {
        ::_exit(static_cast<int>(uExitCode));
    }
    const DWORD error = process->Terminate(uExitCode);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    const auto process = standin::LookupHandleAs<ProcessObject>(hProcess);
    if (!process || !lpExitCode) {
        // An unknown handle, or one that is not a process, gives ERROR_INVALID_HANDLE; a null
        // output pointer gives ERROR_INVALID_PARAMETER.
        SetLastError(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!process->may(PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    *lpExitCode = process->ExitCode();
    return TRUE;
}

// The flags argument is ignored; the path is /proc's, converted from UTF-8.
BOOL WINAPI QueryFullProcessImageNameW(HANDLE hProcess, DWORD, LPWSTR lpExeName,
                                       PDWORD lpdwSize) {
    const auto process = standin::LookupHandleAs<ProcessObject>(hProcess);
    if (!process || !lpExeName || !lpdwSize) {
        SetLastError(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!process->may(PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    int readError = 0;
    const std::string path = ImagePath(process->pid(), readError);
    // Checked after reading, so that a reused process id never answers.
    if (process->HasEnded()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (path.empty()) {
        SetLastError(readError == EACCES || readError == EPERM
                         ? static_cast<DWORD>(ERROR_ACCESS_DENIED)
                         : standin::WinErrorFromErrno(readError));
        return FALSE;
    }
    const std::wstring wide = standin::WideFromUtf8(path);
    // *lpdwSize counts characters including the terminator: a 12-character path needs 13.
    if (wide.size() + 1 > *lpdwSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    wide.copy(lpExeName, wide.size());
    lpExeName[wide.size()] = L'\0';
    *lpdwSize = static_cast<DWORD>(wide.size());
    return TRUE;
}

// Accepts any waitable object, not only processes, and leaves the wait and its errors to that
// object's Wait.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    const auto object = standin::LookupHandleAs<standin::WaitableObject>(hHandle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(dwMilliseconds);
}

}  // extern "C"
