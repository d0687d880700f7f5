// Last error, ids, process exit, handles and the debugger output.
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "handle_p.h"
#include "process.h"
#include "standin/text.h"
#include "windows.h"

namespace standin {
// Receives the UTF-8 text of both OutputDebugString functions.
void WriteDebugOutput(const std::string& text);

namespace {

// Handle values start at 0x100 and grow by 4, so a handle is never null and is not reused while
// the counter lasts. The map holds shared ownership of each object until its handle is closed.
struct HandleTable {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 0x100;
};

HandleTable& Handles() {
    // Never destroyed: handles may be closed from static destructors.
    static auto* table = new HandleTable;
    return *table;
}

}  // namespace

HANDLE MakeHandle(std::shared_ptr<KernelObject> object) {
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

// Returns shared ownership, so the object outlives a CloseHandle on another thread while the
// caller uses it. Unknown or closed handles give null.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

bool ReleaseHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> released;
    HandleTable& table = Handles();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == table.objects.end()) {
            return false;
        }
        // Moving the object out lets its destructor run after the lock is dropped. A destructor
        // that makes or closes handles would otherwise relock this non-recursive mutex.
        released = std::move(it->second);
        table.objects.erase(it);
    }
    // The object is destroyed outside the table lock.
    return true;
}

}  // namespace standin

namespace {
// Each thread has its own last error, as on Windows, starting at 0.
thread_local DWORD tLastError = 0;
}

extern "C" {

DWORD WINAPI GetLastError(void) { return tLastError; }

void WINAPI SetLastError(DWORD dwErrCode) { tLastError = dwErrCode; }

DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(::getpid()); }

// The kernel thread id from gettid, not a pthread_t.
DWORD WINAPI GetCurrentThreadId(void) { return static_cast<DWORD>(::syscall(SYS_gettid)); }

int _getpid(void) { return static_cast<int>(::getpid()); }

void WINAPI ExitProcess(UINT uExitCode) {
    // _exit skips atexit handlers, static destructors and stdio flushing, so all C streams are
    // flushed first.
    std::fflush(nullptr);
    ::_exit(static_cast<int>(uExitCode));
}

// A handle that is unknown or already closed fails with ERROR_INVALID_HANDLE. On success the last
// error is left unchanged.
BOOL WINAPI CloseHandle(HANDLE hObject) {
    if (!standin::ReleaseHandle(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
    if (lpOutputString) {
        standin::WriteDebugOutput(lpOutputString);
    }
}

// A null string is ignored. Wide text is converted to UTF-8 before it is written.
void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) {
    if (lpOutputString) {
        standin::WriteDebugOutput(standin::Utf8FromWide(lpOutputString));
    }
}

}  // extern "C"
