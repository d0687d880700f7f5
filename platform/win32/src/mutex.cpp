// Named mutexes across the processes of the machine.
//
// A named mutex is a lock file <machine>/mutex/<name>.lock. Every process
// with a handle to it holds one shared flock on it; the name exists while any
// process holds such a lock, and the kernel drops the lock of a process that
// dies. Whether a name exists is tested with an exclusive non-blocking lock,
// under the exclusive lock of <machine>/mutex/.guard, so that two processes
// cannot both find a name new.
//
// Within a process all handles of one name share one object (and one lock).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "file_lock_p.h"
#include "handle_p.h"
#include "standin/machine.h"
#include "standin/text.h"
#include "windows.h"

namespace standin {

namespace {

namespace fs = std::filesystem;

class MutexObject : public KernelObject {
public:
    explicit MutexObject(int lockFd) : lockFd_(lockFd) {}
    ~MutexObject() override {
        if (lockFd_ >= 0) {
            ::close(lockFd_);
        }
    }

    void takeOwnership() {
        std::lock_guard<std::mutex> lock(mutex_);
        owner_ = std::this_thread::get_id();
        count_ = 1;
    }

    bool release() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == 0 || owner_ != std::this_thread::get_id()) {
            return false;
        }
        if (--count_ == 0) {
            owner_ = std::thread::id();
        }
        return true;
    }

private:
    const int lockFd_;  // -1 for an unnamed mutex
    std::mutex mutex_;
    std::thread::id owner_;  // guarded by mutex_
    unsigned count_ = 0;     // guarded by mutex_
};

struct NamedMutexes {
    std::mutex mutex;
    std::map<fs::path, std::weak_ptr<MutexObject>> objects;  // by lock file
};

NamedMutexes& Named() {
    static auto* table = new NamedMutexes;
    return *table;
}

// A file name for any mutex name: letters, digits, '.', '_' and '-' stay,
// every other byte of the UTF-8 name becomes %XX; a long result is cut and
// ends with a hash of the whole.
//   "installWindow_Game" => "installWindow_Game"
//   "Global\\a b"        => "Global%5Ca%20b"
std::string FileNameFor(const std::string& name) {
    std::string encoded;
    for (unsigned char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            char code[4];
            std::snprintf(code, sizeof(code), "%%%02X", c);
            encoded += code;
        }
    }
    constexpr size_t kMaxEncoded = 200;
    if (encoded.size() > kMaxEncoded) {
        uint64_t hash = 1469598103934665603ull;  // FNV-1a
        for (unsigned char c : encoded) {
            hash = (hash ^ c) * 1099511628211ull;
        }
        char tail[24];
        std::snprintf(tail, sizeof(tail), "~%016llx", static_cast<unsigned long long>(hash));
        encoded = encoded.substr(0, kMaxEncoded - 17) + tail;
    }
    return encoded + ".lock";
}

int OpenLockFile(const fs::path& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

// Opens and locks the name's file. `existed` tells whether another holder had
// it. Returns the descriptor holding the shared lock, or -1 with errno.
int LockName(const fs::path& folder, const fs::path& lockPath, bool& existed) {
    const FileLock guard(folder / ".guard", FileLock::Mode::EXCLUSIVE);
    if (!guard.isLocked()) {
        return -1;
    }
    const int fd = OpenLockFile(lockPath);
    if (fd < 0) {
        return -1;
    }
    existed = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    // Converting to shared is safe here: every other creator waits on the guard.
    if (FlockWaiting(fd, LOCK_SH) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

}  // namespace standin

extern "C" {

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
    using standin::MutexObject;
    if (lpName == nullptr || *lpName == L'\0') {
        auto object = std::make_shared<MutexObject>(-1);
        if (bInitialOwner) {
            object->takeOwnership();
        }
        SetLastError(ERROR_SUCCESS);
        return standin::MakeHandle(object);
    }
    const std::filesystem::path folder = standin::MachinePath("mutex");
    const std::filesystem::path lockPath =
        folder / standin::FileNameFor(standin::Utf8FromWide(lpName));
    standin::NamedMutexes& table = standin::Named();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (auto existing = table.objects[lockPath].lock()) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return standin::MakeHandle(existing);
    }
    bool existed = false;
    const int fd = standin::LockName(folder, lockPath, existed);
    if (fd < 0) {
        std::fprintf(stderr, "standin: cannot lock mutex file %s: %s\n", lockPath.c_str(),
                     std::strerror(errno));
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto object = std::make_shared<MutexObject>(fd);
    // The creator's request for ownership counts only when the name is new.
    if (bInitialOwner && !existed) {
        object->takeOwnership();
    }
    table.objects[lockPath] = object;
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return standin::MakeHandle(object);
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
    const auto object = standin::LookupHandleAs<standin::MutexObject>(hMutex);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
