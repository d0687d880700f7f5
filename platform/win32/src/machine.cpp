/*
 * Keeps per-user machine state in one folder: a settings file of key=value lines, journal logs,
 * and subfolders handed out by MachinePath. The folder comes from a test override, else an
 * environment variable, else a path under HOME or the temporary folder, and is created on each
 * lookup. Settings are read under a shared lock on settings.lock and rewritten under an exclusive
 * one through a temporary file and a rename, so a reader sees the old or the new file whole. Debug
 * output goes to a test sink or to where an environment variable names.
 */
#include "standin/machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "file_lock_p.h"

namespace standin {

namespace fs = std::filesystem;

namespace {

// Function-local statics are built on first use, so these work even when called from other files'
// static initialisers.
std::mutex& RootMutex() {
    static std::mutex mutex;
    return mutex;
}

fs::path& RootOverride() {
    static fs::path root;
    return root;
}

fs::path DefaultRoot() {
    const char* env = std::getenv("HALVORIN_MACHINE");
    if (env && *env) {
        return fs::path(env);
    }
    const char* home = std::getenv("HOME");
    fs::path base = (home && *home) ? fs::path(home) : fs::temp_directory_path();
    return base / ".local" / "state" / "halvorin-machine";
}

// A missing or unreadable file reads as an empty string.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::function<void(const std::string&)>& DebugSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

std::mutex& DebugSinkMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

fs::path MachineRoot() {
    fs::path root;
    {
        std::lock_guard<std::mutex> lock(RootMutex());
        // The root is chosen under the lock and its directories created outside it; a creation
        // failure is ignored and the path returned anyway.
        root = RootOverride().empty() ? DefaultRoot() : RootOverride();
    }
    std::error_code ec;
    fs::create_directories(root, ec);
    return root;
}

fs::path MachinePath(const std::string& relative) {
    fs::path path = MachineRoot() / relative;
    std::error_code ec;
    fs::create_directories(path, ec);
    return path;
}

std::string GetMachineSetting(const std::string& key, const std::string& fallback) {
    const fs::path root = MachineRoot();
    const FileLock lock(root / "settings.lock", FileLock::Mode::SHARED);
    std::istringstream lines(ReadWhole(root / "settings.ini"));
    std::string line;
    std::string result = fallback;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        // A line matches only when the text before its first = is exactly the key, and later
        // matches win. Example: for key connected, connected_lan=1 is skipped, and connected=0
        // followed by connected= gives an empty string.
        if (eq != std::string::npos && line.compare(0, eq, key) == 0 && eq == key.size()) {
            result = line.substr(eq + 1);
        }
    }
    return result;
}

void SetMachineSettingForTesting(const std::string& key, const std::string& value) {
    const fs::path root = MachineRoot();
    const FileLock lock(root / "settings.lock", FileLock::Mode::EXCLUSIVE);
    std::istringstream lines(ReadWhole(root / "settings.ini"));
    std::string kept;
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        // Every old line for the key is dropped and one new line appended at the end, so repeated
        // sets leave a single entry.
        if (eq == key.size() && line.compare(0, eq, key) == 0) {
            continue;
        }
        kept += line + "\n";
    }
    kept += key + "=" + value + "\n";
    const fs::path tmp = root / "settings.ini.tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << kept;
    }
    std::error_code ec;
    // The rename replaces settings.ini in one step; failures are ignored.
    fs::rename(tmp, root / "settings.ini", ec);
}

void AppendJournal(const std::string& name, const std::string& line) {
    const fs::path path = MachinePath("journal") / (name + ".log");
    // O_APPEND keeps lines of several processes whole.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const std::string text = line + "\n";
    // One write per line; a failed or short write is ignored.
    ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
    ::close(fd);
}

std::string ReadJournalForTesting(const std::string& name) {
    return ReadWhole(MachineRoot() / "journal" / (name + ".log"));
}

void SetMachineRootForTesting(const fs::path& root) {
    std::lock_guard<std::mutex> lock(RootMutex());
    RootOverride() = root;
}

void SetDebugOutputSinkForTesting(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(DebugSinkMutex());
    DebugSink() = std::move(sink);
}

// Used by OutputDebugString: the test sink when set, else $HALVORIN_DEBUG_OUTPUT
// ("stderr" or a file to append to), else nothing.
void WriteDebugOutput(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(DebugSinkMutex());
        // The sink is called with the mutex held, so a sink that calls
        // SetDebugOutputSinkForTesting would block forever.
        if (DebugSink()) {
            DebugSink()(text);
            return;
        }
    }
    const char* target = std::getenv("HALVORIN_DEBUG_OUTPUT");
    if (!target || !*target) {
        return;
    }
    if (std::string(target) == "stderr") {
        ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        (void)written;
        return;
    }
    const int fd = ::open(target, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ssize_t written = ::write(fd, text.data(), text.size());
        (void)written;
        ::close(fd);
    }
}

}  // namespace standin
