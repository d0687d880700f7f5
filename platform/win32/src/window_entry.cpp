// Window entries in the machine folder, HWND numbers and the process's own
// windows.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "file_lock_p.h"
#include "standin/machine.h"
#include "window_p.h"

namespace standin {

namespace fs = std::filesystem;

namespace {

// HWNDs are even numbers in [kFirstHwnd, kLastHwnd]: positive as 32-bit
// signed values, so they survive a trip through a signed 32-bit field.
constexpr uint32_t kFirstHwnd = 0x00010010;
// The allocator steps by 2 from kFirstHwnd, which is even, so this even bound is the last number
// handed out before it wraps back.
constexpr uint32_t kLastHwnd = 0x7FFFFFF0;

fs::path WindowsFolder() { return MachinePath("windows"); }

// Eight zero-padded lowercase hex digits plus the extension, e.g. hwnd 0x10010 gives
// "00010010.window"; the name depends only on the number, so every writer and reader of one hwnd
// meets the same file.
std::string EntryFileName(uint32_t hwnd) {
    char name[32];
    std::snprintf(name, sizeof(name), "%08x.window", static_cast<unsigned>(hwnd));
    return name;
}

// "a%b\nc" => "a%25b%0Ac": keeps an entry one field per line.
std::string EscapeField(const std::string& text) {
    std::string out;
    for (char c : text) {
        // '%' is escaped as well, so every '%' in stored text starts an escape and unescaping is
        // unambiguous; code holds '%', two uppercase hex digits and the terminator.
        if (c == '%' || c == '\n' || c == '\r') {
            char code[4];
            std::snprintf(code, sizeof(code), "%%%02X", static_cast<unsigned char>(c));
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

// Gives -1 for a character that is not a hex digit, which makes UnescapeField keep the '%' as
// text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "a%25b%0Ac" => "a%b\nc"; a broken escape is kept as it stands.
std::string UnescapeField(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Needs two characters after the '%', so a '%' among the last two characters is copied as
        // it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // E.g. "%0A": 0 * 16 + 10 = 10, a line feed; i then skips past both digits.
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Accepts only plain decimal digits, with no sign or blank, and rejects empty text; on failure
// value is left untouched, so callers keep their default.
bool ParseUnsigned(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 20) {
        return false;
    }
    uint64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + static_cast<uint64_t>(c - '0');
    }
    value = result;
    return true;
}

// Each line is key=value split at its first '=', so a value may hold further '=' signs; lines
// without '=' and unknown keys are ignored, and a key seen twice keeps its last value. hwnd, pid
// and socket are required; started, class and title are optional.
bool ParseEntry(const std::string& text, WindowEntry& entry) {
    std::istringstream lines(text);
    std::string line;
    uint64_t hwnd = 0;
    uint64_t pid = 0;
    bool hasHwnd = false;
    bool hasPid = false;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "hwnd") {
            // The flag is overwritten on each hwnd line, so a bad later line cancels an earlier
            // good one.
            hasHwnd = ParseUnsigned(value, hwnd) && hwnd <= kLastHwnd;
        } else if (key == "pid") {
            hasPid = ParseUnsigned(value, pid) && pid <= UINT32_MAX;
        } else if (key == "started") {
            // The result is ignored: a missing or malformed start time leaves entry.started as it
            // was.
            ParseUnsigned(value, entry.started);
        } else if (key == "class") {
            entry.className = UnescapeField(value);
        } else if (key == "title") {
            entry.title = UnescapeField(value);
        } else if (key == "socket") {
            entry.socketPath = UnescapeField(value);
        }
    }
    // entry is filled even when the result is false, so callers must not use it then.
    entry.hwnd = static_cast<uint32_t>(hwnd);
    entry.pid = static_cast<uint32_t>(pid);
    // hwnd 0 is refused because 0 is what the allocator and HwndNumber return for no window.
    return hasHwnd && hasPid && hwnd != 0 && !entry.socketPath.empty();
}

bool ReadEntryFile(const fs::path& path, WindowEntry& entry) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseEntry(text.str(), entry);
}

// Written to a temporary file and renamed over the old entry, so that readers
// never see half an entry.
bool WriteEntryFile(const fs::path& folder, const WindowEntry& entry) {
    std::ostringstream text;
    // Numbers go out in decimal, as ParseUnsigned reads them, and text fields are escaped so that
    // each stays on its own line.
    text << "hwnd=" << entry.hwnd << "\n"
         << "pid=" << entry.pid << "\n"
         << "started=" << entry.started << "\n"
         << "class=" << EscapeField(entry.className) << "\n"
         << "title=" << EscapeField(entry.title) << "\n"
         << "socket=" << EscapeField(entry.socketPath) << "\n";
    const fs::path target = folder / EntryFileName(entry.hwnd);
    // The temporary name ends in ".tmp", not ".window", so ReadWindowEntries skips a half-written
    // file.
    const fs::path temporary = folder / (EntryFileName(entry.hwnd) + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.str();
        // Closed before the check so that a failed final flush counts as a failure too.
        out.close();
        if (!out) {
            std::fprintf(stderr, "standin: cannot write window entry %s\n", temporary.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        std::fprintf(stderr, "standin: cannot place window entry %s: %s\n", target.c_str(),
                     ec.message().c_str());
        return false;
    }
    return true;
}

// The state letter and start time of a process from /proc/<pid>/stat.
// "1234 (a name) S 1 ... <starttime, field 22> ..."
bool ReadProcessStat(uint32_t pid, char& state, uint64_t& started) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::string text;
    std::getline(in, text);
    // The name may hold blanks and parentheses; the fields follow its last ')'.
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return false;
    }
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    // The first field after ')' is field 3, the state; the loop returns at field 22 and gives
    // false if the line has fewer fields.
    for (int index = 3; fields >> field; ++index) {
        if (index == 3) {
            state = field.empty() ? '?' : field[0];
        } else if (index == 22) {
            return ParseUnsigned(field, started);
        }
    }
    return false;
}

// Also false when the stat file cannot be read or parsed, so an entry of a vanished process counts
// as dead.
bool IsProcessAlive(uint32_t pid, uint64_t started) {
    char state = '?';
    uint64_t actualStart = 0;
    if (!ReadProcessStat(pid, state, actualStart)) {
        return false;
    }
    // A zombie has ended; a different start time means the pid was reused.
    return state != 'Z' && state != 'X' && actualStart == started;
}

uint64_t OwnStartTime() {
    // Read once per process in a thread-safe static initializer; if the read fails, 0 is kept from
    // then on.
    static const uint64_t started = [] {
        char state = '?';
        uint64_t value = 0;
        ReadProcessStat(static_cast<uint32_t>(::getpid()), state, value);
        return value;
    }();
    return started;
}

// Takes the next free number from <windows>/next_hwnd under a file lock.
uint32_t AllocateHwnd(const fs::path& folder) {
    const fs::path counterPath = folder / "next_hwnd";
    // The lock is held until return, so two processes never read and advance the counter at the
    // same time.
    const FileLock lock(counterPath, FileLock::Mode::EXCLUSIVE);
    if (!lock.isLocked()) {
        std::fprintf(stderr, "standin: cannot lock %s: %s\n", counterPath.c_str(),
                     std::strerror(errno));
        return 0;
    }
    const int fd = lock.fd();
    char buffer[32] = {};
    const ssize_t length = ::pread(fd, buffer, sizeof(buffer) - 1, 0);
    uint64_t next = kFirstHwnd;
    // A missing, empty, non-numeric or out-of-range counter restarts at kFirstHwnd.
    if (length <= 0 || !ParseUnsigned(std::string(buffer, static_cast<size_t>(length)), next) ||
        next < kFirstHwnd || next > kLastHwnd) {
        next = kFirstHwnd;
    }
    uint32_t chosen = 0;
    // After a wrap, numbers still held by live windows are skipped.
    for (uint32_t tries = 0; tries < 1024 && chosen == 0; ++tries) {
        const auto candidate = static_cast<uint32_t>(next);
        // Wraps around: after kLastHwnd the next value is kFirstHwnd.
        next = next + 2 > kLastHwnd ? kFirstHwnd : next + 2;
        WindowEntry existing;
        const fs::path entryPath = folder / EntryFileName(candidate);
        if (ReadEntryFile(entryPath, existing) && IsProcessAlive(existing.pid, existing.started)) {
            continue;
        }
        chosen = candidate;
    }
    const std::string text = std::to_string(next);
    // The counter is saved as the number after the last one tried; a failure to save is only
    // reported, and the chosen number is still returned.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) < 0) {
        std::fprintf(stderr, "standin: cannot update %s: %s\n", counterPath.c_str(),
                     std::strerror(errno));
    }
    return chosen;
}

// folder is the machine folder at registration, kept so that later title rewrites and removal
// touch the file that was actually written.
struct LocalRecord {
    std::shared_ptr<LocalWindow> window;
    fs::path folder;
    WindowEntry entry;
};

// One table per process; mutex guards every access to windows, which maps each hwnd to its record.
struct LocalTable {
    std::mutex mutex;
    std::map<uint32_t, LocalRecord> windows;
};

LocalTable& Locals() {
    // Never destroyed: receiver threads may still look windows up at exit.
    static auto* table = new LocalTable;
    return *table;
}

}  // namespace

uint32_t HwndNumber(HWND hwnd) {
    // The HWND's pointer value is the number itself; null, or a value outside the range such as
    // 0x10, gives 0.
    const auto value = reinterpret_cast<uintptr_t>(hwnd);
    return value >= kFirstHwnd && value <= kLastHwnd ? static_cast<uint32_t>(value) : 0;
}

uint32_t RegisterLocalWindow(std::shared_ptr<LocalWindow> window, const std::string& className,
                             const std::string& title, const Receiver& receiver) {
    const fs::path folder = WindowsFolder();
    LocalRecord record;
    record.window = std::move(window);
    record.folder = folder;
    record.entry.hwnd = AllocateHwnd(folder);
    record.entry.pid = static_cast<uint32_t>(::getpid());
    record.entry.started = OwnStartTime();
    record.entry.className = className;
    record.entry.title = title;
    record.entry.socketPath = receiver.socketPath();
    // Allocation failed, so nothing has gone into the table or the folder.
    if (record.entry.hwnd == 0) {
        return 0;
    }
    // In the table before the entry is visible, so that a message sent as soon
    // as another process finds the entry has its window.
    LocalTable& table = Locals();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uint32_t hwnd = record.entry.hwnd;
    const auto it = table.windows.emplace(hwnd, std::move(record)).first;
    // Written under the table lock; on failure the record is erased again, so the table never
    // keeps a window without an entry.
    if (!WriteEntryFile(folder, it->second.entry)) {
        table.windows.erase(it);
        return 0;
    }
    return hwnd;
}

void SetLocalWindowTitle(uint32_t hwnd, const std::string& title) {
    LocalTable& table = Locals();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.windows.find(hwnd);
    // An unknown hwnd or an unchanged title means no rewrite; writing under the lock makes
    // concurrent title changes reach the file in the order they reach the table.
    if (it == table.windows.end() || it->second.entry.title == title) {
        return;
    }
    it->second.entry.title = title;
    WriteEntryFile(it->second.folder, it->second.entry);
}

void UnregisterLocalWindow(uint32_t hwnd) {
    std::shared_ptr<LocalWindow> released;
    LocalTable& table = Locals();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto it = table.windows.find(hwnd);
        if (it == table.windows.end()) {
            return;
        }
        std::error_code ec;
        fs::remove(it->second.folder / EntryFileName(hwnd), ec);
        // Moving the pointer out means that, if this was the last reference, the window is
        // released only when released goes out of scope.
        released = std::move(it->second.window);
        table.windows.erase(it);
    }
    // The window is destroyed outside the table lock.
}

std::shared_ptr<LocalWindow> FindLocalWindow(uint32_t hwnd) {
    LocalTable& table = Locals();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.windows.find(hwnd);
    // A copy of the shared_ptr, so the window stays alive while the caller uses it, even across a
    // concurrent UnregisterLocalWindow.
    return it == table.windows.end() ? nullptr : it->second.window;
}

bool FindLiveWindowEntry(uint32_t hwnd, WindowEntry& entry) {
    if (hwnd == 0) {
        return false;
    }
    {
        LocalTable& table = Locals();
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto it = table.windows.find(hwnd);
        // A window of this process is answered from the table, without reading its file or
        // checking liveness.
        if (it != table.windows.end()) {
            entry = it->second.entry;
            return true;
        }
    }
    WindowEntry found;
    // Looked up in the current machine folder; the file's hwnd must match the one asked for and
    // its process must still run.
    if (!ReadEntryFile(WindowsFolder() / EntryFileName(hwnd), found) || found.hwnd != hwnd ||
        !IsProcessAlive(found.pid, found.started)) {
        return false;
    }
    entry = found;
    return true;
}

std::vector<std::pair<WindowEntry, bool>> ReadWindowEntries() {
    std::vector<std::pair<WindowEntry, bool>> entries;
    std::error_code ec;
    // A missing or unreadable folder gives an empty list; an error while iterating ends the scan
    // with the entries found so far.
    for (fs::directory_iterator it(WindowsFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".window") {
            continue;
        }
        WindowEntry entry;
        // Files that do not parse, such as the next_hwnd counter, are left out.
        if (ReadEntryFile(it->path(), entry)) {
            const bool alive = IsProcessAlive(entry.pid, entry.started);
            entries.emplace_back(std::move(entry), alive);
        }
    }
    return entries;
}

void RemoveStaleWindowEntry(const WindowEntry& entry) {
    const fs::path folder = WindowsFolder();
    std::error_code ec;
    fs::remove(folder / EntryFileName(entry.hwnd), ec);
    // Only a socket of this folder: the entry names it, the folder vouches for it.
    const fs::path socket(entry.socketPath);
    // A lexical check: e.g. "<folder>/a.sock" is removed, while a socket in any other folder or
    // without the .sock extension stays.
    if (socket.parent_path() == folder && socket.extension() == ".sock") {
        fs::remove(socket, ec);
    }
}

std::vector<WindowEntryForTesting> WindowEntriesForTesting() {
    // Keyed by hwnd, so the result comes out in ascending hwnd order; an hwnd read twice keeps the
    // last entry.
    std::map<uint32_t, WindowEntryForTesting> sorted;
    for (const auto& [entry, alive] : ReadWindowEntries()) {
        WindowEntryForTesting out;
        out.hwnd = entry.hwnd;
        out.pid = entry.pid;
        out.className = entry.className;
        out.title = entry.title;
        out.alive = alive;
        sorted[entry.hwnd] = out;
    }
    std::vector<WindowEntryForTesting> result;
    for (auto& [hwnd, entry] : sorted) {
        result.push_back(std::move(entry));
    }
    return result;
}

}  // namespace standin
