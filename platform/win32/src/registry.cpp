// The registry: one JSON file per hive in <machine>/registry, read and written
// whole under an advisory file lock (shared for reading, exclusive for a
// change), a change saved to a temporary file that is renamed into place.
//
// A hive file is one key object: {"name", "values": [{"name", "type",
// "data" (hex of the value's bytes)}], "keys": [key objects]}.
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>
#include <wctype.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "file_lock_p.h"
#include "handle_p.h"
#include "standin/machine.h"
#include "standin/text.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

enum class Hive { LOCAL_MACHINE, CURRENT_USER };

// The two view bits of a REGSAM. They pick which view a path resolves to, and NewKeyHandle strips
// them from the rights a handle keeps.
constexpr DWORD kViewFlags = KEY_WOW64_64KEY | KEY_WOW64_32KEY;
constexpr const char* kCurrentBuild = "19045";  // Windows 10 22H2

// Case folding of key and value names: full Unicode upper case, whatever
// locale the process has set.
std::wstring Fold(const std::wstring& name) {
    // The locale is created once, on the first call. If newlocale fails it stays null, and
    // characters from 0x80 up are then left unchanged while ASCII letters are still folded.
    static const locale_t kLocale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    std::wstring folded(name);
    for (auto& c : folded) {
        // ASCII letters take the fast path without the locale, so L"Software" and L"SOFTWARE" fold
        // to the same text.
        if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        } else if (c >= 0x80 && kLocale != locale_t(nullptr)) {
            c = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), kLocale));
        }
    }
    return folded;
}

// Each comparison folds both names again. Names are matched case-insensitively wherever this file
// looks up a key or value, but they are stored with the caller's spelling.
bool SameName(const std::wstring& a, const std::wstring& b) { return Fold(a) == Fold(b); }

// One named value. `bytes` holds the raw data exactly as the caller passed it, and `type` is
// stored but never checked against it.
struct Value {
    std::wstring name;
    DWORD type = REG_NONE;
    std::string bytes;
};

// A node of the in-memory hive tree. A hive's root is a Key with an empty name, and `subkeys` is
// owned by value.
struct Key {
    std::wstring name;
    std::vector<Value> values;
    std::vector<Key> subkeys;

    // Returns the first subkey whose folded name matches. The pointer aims into `subkeys`, so any
    // push_back or erase on that vector invalidates it.
    Key* FindSubkey(const std::wstring& wanted) {
        for (auto& key : subkeys) {
            if (SameName(key.name, wanted)) {
                return &key;
            }
        }
        return nullptr;
    }
    Value* FindValue(const std::wstring& wanted) {
        for (auto& value : values) {
            if (SameName(value.name, wanted)) {
                return &value;
            }
        }
        return nullptr;
    }
};

using KeyPath = std::vector<std::wstring>;

// Decodes the "data" field of a hive file. An odd length or any non-hex digit fails, for example
// "0a1B" gives bytes 0x0A 0x1B. On failure `bytes` may hold a partial result.
bool FromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = nibble(hex[i]);
        const int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes += static_cast<char>((high << 4) | low);
    }
    return true;
}

// Recursively builds the hive-file object. Values are written before subkeys, and both keep their
// vector order, so a save and a reload keep the same order.
json KeyToJson(const Key& key) {
    json values = json::array();
    for (const auto& value : key.values) {
        values.push_back({{"name", standin::Utf8FromWide(value.name)},
                          {"type", value.type},
                          {"data", standin::HexFromBytes(value.bytes)}});
    }
    json keys = json::array();
    for (const auto& subkey : key.subkeys) {
        keys.push_back(KeyToJson(subkey));
    }
    return {{"name", standin::Utf8FromWide(key.name)}, {"values", values}, {"keys", keys}};
}

// Appends to `key.values` and `key.subkeys`, so `key` must be empty on entry. A single malformed
// value or subkey anywhere in the tree fails the whole parse and leaves `key` partly filled.
bool KeyFromJson(const json& object, Key& key) {
    if (!object.is_object() || !object.value("name", json()).is_string() ||
        !object.value("values", json()).is_array() || !object.value("keys", json()).is_array()) {
        return false;
    }
    key.name = standin::WideFromUtf8(object["name"].get<std::string>());
    for (const auto& item : object["values"]) {
        Value value;
        if (!item.is_object() || !item.value("name", json()).is_string() ||
            !item.value("type", json()).is_number_unsigned() ||
            !item.value("data", json()).is_string() ||
            !FromHex(item["data"].get<std::string>(), value.bytes)) {
            return false;
        }
        value.name = standin::WideFromUtf8(item["name"].get<std::string>());
        value.type = item["type"].get<DWORD>();
        key.values.push_back(std::move(value));
    }
    for (const auto& item : object["keys"]) {
        Key subkey;
        if (!KeyFromJson(item, subkey)) {
            return false;
        }
        key.subkeys.push_back(std::move(subkey));
    }
    return true;
}

// Follows `path` from `root`, matching each name case-insensitively. An empty path returns `root`
// itself. Without `create`, the first missing step returns null. With it, missing keys are
// appended under the caller's spelling and the result is never null. `*created` is only ever set
// to true, so the caller must initialise it.
Key* Walk(Key& root, const KeyPath& path, bool create, bool* created = nullptr) {
    Key* key = &root;
    for (const auto& name : path) {
        Key* next = key->FindSubkey(name);
        if (!next) {
            if (!create) {
                return nullptr;
            }
            // The pointer taken from back() stays valid for the next step, because later pushes go
            // into the new key's own vector, not into this one.
            key->subkeys.push_back(Key{name, {}, {}});
            next = &key->subkeys.back();
            if (created) {
                *created = true;
            }
        }
        key = next;
    }
    return key;
}

// REG_SZ data as raw wide units including the terminator: (size + 1) * sizeof(wchar_t) bytes. For
// example, L"19045" becomes 6 units.
std::string WideBytes(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.c_str()),
                       (text.size() + 1) * sizeof(wchar_t));
}

// What a fresh machine's HKLM holds, in both views.
Key SeededLocalMachine() {
    // The machine's Program Files folder, converted to a wide string for a REG_SZ value.
    const std::wstring programFiles =
        standin::WideFromUtf8(standin::MachinePath("Program Files").string());
    const std::wstring build = standin::WideFromUtf8(kCurrentBuild);
    Key root;
    // The same two values are seeded under SOFTWARE and under SOFTWARE\WOW6432Node, so the 64-bit
    // and the 32-bit view both find them.
    for (const KeyPath& software :
         {KeyPath{L"SOFTWARE"}, KeyPath{L"SOFTWARE", L"WOW6432Node"}}) {
        KeyPath windows = software;
        windows.insert(windows.end(), {L"Microsoft", L"Windows", L"CurrentVersion"});
        Walk(root, windows, true)->values.push_back({L"ProgramW6432Dir", REG_SZ,
                                                     WideBytes(programFiles)});
        KeyPath nt = software;
        nt.insert(nt.end(), {L"Microsoft", L"Windows NT", L"CurrentVersion"});
        Walk(root, nt, true)->values.push_back({L"CurrentBuild", REG_SZ, WideBytes(build)});
    }
    return root;
}

// For example, HKLM with ".json" becomes <machine>/registry/HKLM.json. The lock file is a separate
// HKLM.lock beside it.
fs::path HivePath(Hive hive, const char* extension) {
    return standin::MachinePath("registry") /
           (std::string(hive == Hive::LOCAL_MACHINE ? "HKLM" : "HKCU") + extension);
}

// One hive, locked for the life of the object: shared for reading, exclusive
// for a change and for creating a fresh machine's hive.
class HiveFile {
public:
    // Takes the lock before reading. When the hive file is missing, the lock is exclusive even for
    // a reader, because the constructor will write it. This relies on `path_` being declared
    // before `lock_`, so that `path_` is already set when the lock mode is chosen.
    HiveFile(Hive hive, bool forWriting)
        : path_(HivePath(hive, ".json")),
          lock_(HivePath(hive, ".lock"), forWriting || !Exists(path_)
                                             ? standin::FileLock::Mode::EXCLUSIVE
                                             : standin::FileLock::Mode::SHARED) {
        // A lock that could not be taken leaves `root_` empty, and every caller returns this
        // status without touching the tree.
        if (!lock_.isLocked()) {
            status_ = ERROR_ACCESS_DENIED;
            return;
        }
        // Checked again under the lock. Another process may have created the hive between the
        // check that chose the lock mode and the lock itself, and then it is loaded instead of
        // overwritten.
        if (!Exists(path_)) {
            // A fresh machine: create the hive with its seeded values.
            root_ = hive == Hive::LOCAL_MACHINE ? SeededLocalMachine() : Key{};
            status_ = Save();
            return;
        }
        status_ = Load();
    }
    HiveFile(const HiveFile&) = delete;
    HiveFile& operator=(const HiveFile&) = delete;

    // ERROR_SUCCESS when the hive could be read.
    LSTATUS status() const { return status_; }
    Key& root() { return root_; }

    // Writes the whole tree. Nothing here takes the lock, so callers must hold an exclusive one,
    // which they get by constructing with `forWriting`. On any failure the old hive file is left
    // as it was.
    LSTATUS Save() {
        // The process id keeps the temporary names of different processes apart in the shared
        // folder.
        const fs::path temporary =
            path_.string() + ".tmp" + std::to_string(static_cast<long>(::getpid()));
        const std::string text = KeyToJson(root_).dump();
        // O_TRUNC discards any leftover temporary file with the same name.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            return ERROR_ACCESS_DENIED;
        }
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
            if (written <= 0) {
                ::close(fd);
                ::unlink(temporary.c_str());
                return ERROR_DISK_FULL;
            }
            done += static_cast<size_t>(written);
        }
        // Only a hive that is on the disk may replace the old one.
        const bool synced = ::fsync(fd) == 0;
        // A failed close can also lose written data, so it is treated like a failed fsync.
        if (::close(fd) != 0 || !synced) {
            ::unlink(temporary.c_str());
            return ERROR_DISK_FULL;
        }
        // rename replaces the hive in a single step within the same folder. Readers see either the
        // old file or the new one, never a partly written one.
        if (::rename(temporary.c_str(), path_.c_str()) != 0) {
            ::unlink(temporary.c_str());
            return ERROR_ACCESS_DENIED;
        }
        return ERROR_SUCCESS;
    }

private:
    static bool Exists(const fs::path& path) {
        std::error_code ec;
        return fs::exists(path, ec);
    }

    // Reads the whole file and parses it without exceptions. Unreadable or malformed text and any
    // invalid key object all give ERROR_INVALID_DATA.
    LSTATUS Load() {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const json document = json::parse(text.str(), nullptr, false);
        if (document.is_discarded() || !KeyFromJson(document, root_)) {
            return ERROR_INVALID_DATA;
        }
        return ERROR_SUCCESS;
    }

    // Declaration order matters: `path_` must come before `lock_`, whose initializer reads it.
    const fs::path path_;
    const standin::FileLock lock_;
    LSTATUS status_ = ERROR_SUCCESS;
    Key root_;
};

// An open key handle. It stores the hive and the path, not a pointer into a tree, because every
// call reloads the hive and checks the path again.
class KeyObject : public standin::KernelObject {
public:
    KeyObject(Hive hive, KeyPath path, REGSAM access)
        : hive_(hive), path_(std::move(path)), access_(access) {}
    Hive hive() const { return hive_; }
    const KeyPath& path() const { return path_; }
    REGSAM access() const { return access_; }

private:
    Hive hive_;
    KeyPath path_;
    REGSAM access_;
};

// Where a handle and a subkey name lead.
struct Target {
    Hive hive = Hive::LOCAL_MACHINE;
    KeyPath base;             // the handle's own key
    KeyPath path;             // the key named by handle and subkey
    REGSAM handleAccess = 0;  // what the handle may do
};

// Splits on backslashes and drops empty parts, so L"\\A\\\\B\\" becomes {A, B}. A null name gives
// an empty path.
KeyPath SplitKeyName(LPCWSTR name) {
    KeyPath parts;
    if (!name) {
        return parts;
    }
    std::wstring part;
    for (const wchar_t* c = name; *c; ++c) {
        if (*c == L'\\') {
            if (!part.empty()) {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += *c;
        }
    }
    if (!part.empty()) {
        parts.push_back(part);
    }
    return parts;
}

// Turns a handle and a subkey into a hive and a path without touching the hive file. The
// predefined HKLM and HKCU count as handles at the hive root with every right.
LSTATUS Resolve(HKEY hKey, LPCWSTR subKey, REGSAM sam, Target& target) {
    if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER) {
        target.hive = hKey == HKEY_LOCAL_MACHINE ? Hive::LOCAL_MACHINE : Hive::CURRENT_USER;
        target.handleAccess = KEY_ALL_ACCESS;
    } else {
        const auto key = standin::LookupHandleAs<KeyObject>(reinterpret_cast<HANDLE>(hKey));
        if (!key) {
            return ERROR_INVALID_HANDLE;
        }
        target.hive = key->hive();
        target.base = key->path();
        target.handleAccess = key->access();
    }
    // The handle's path comes first, then the subkey's parts.
    target.path = target.base;
    for (auto& part : SplitKeyName(subKey)) {
        target.path.push_back(std::move(part));
    }
    // The 32-bit view: a path that starts at the root of HKLM and enters
    // SOFTWARE goes to SOFTWARE\WOW6432Node. A handle below the root already
    // names its view.
    const bool redirect = target.hive == Hive::LOCAL_MACHINE && target.base.empty() &&
                          (sam & KEY_WOW64_64KEY) == 0 && !target.path.empty() &&
                          SameName(target.path[0], L"SOFTWARE") &&
                          (target.path.size() < 2 || !SameName(target.path[1], L"WOW6432Node"));
    // For example, HKLM, L"Software\\Foo" and sam 0 give SOFTWARE, WOW6432Node, Foo. With
    // KEY_WOW64_64KEY the path stays SOFTWARE, Foo. A path already naming WOW6432Node is not
    // redirected twice.
    if (redirect) {
        target.path.insert(target.path.begin() + 1, L"WOW6432Node");
    }
    return ERROR_SUCCESS;
}

// The handle keeps the resolved path, with any redirect already applied, and only the access
// rights of `sam`, without the view bits.
HKEY NewKeyHandle(const Target& target, REGSAM sam) {
    auto object = std::make_shared<KeyObject>(target.hive, target.path, sam & ~kViewFlags);
    return reinterpret_cast<HKEY>(standin::MakeHandle(std::move(object)));
}

// A handle and subkey resolved, with the hive open (and locked) for the call.
struct OpenedKey {
    // The resolved handle and subkey. `hive` keeps the hive locked until this object is destroyed,
    // so the lock covers the whole API call that owns it.
    Target target;
    std::unique_ptr<HiveFile> hive;

    // Null when the resolved key does not exist in the loaded tree.
    Key* key() { return Walk(hive->root(), target.path, false); }
};

// Resolves, opens the hive and checks that the handle's own key still exists
// and that the handle has the `needed` access.
LSTATUS OpenTarget(HKEY hKey, LPCWSTR subKey, REGSAM sam, REGSAM needed, bool forWriting,
                   OpenedKey& opened) {
    // The access check runs before the hive is opened, so a denied call takes no lock and reads no
    // file. A `needed` of 0 requires no right.
    LSTATUS result = Resolve(hKey, subKey, sam, opened.target);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    if ((opened.target.handleAccess & needed) != needed) {
        return ERROR_ACCESS_DENIED;
    }
    // Opened for writing, the hive is locked exclusively for as long as `opened` lives.
    opened.hive = std::make_unique<HiveFile>(opened.target.hive, forWriting);
    if (opened.hive->status() != ERROR_SUCCESS) {
        return opened.hive->status();
    }
    // A handle whose own key was removed after it was opened gets ERROR_KEY_DELETED, while a
    // missing subkey below it is left for the caller to report.
    if (!Walk(opened.hive->root(), opened.target.base, false)) {
        return ERROR_KEY_DELETED;
    }
    return ERROR_SUCCESS;
}

// The value is looked up on the handle's own key. Because the subkey is null, the resolved path
// equals the base, which OpenTarget has just found, so key() is not null here.
LSTATUS ReadValue(HKEY hKey, LPCWSTR name, DWORD& type, std::string& bytes) {
    OpenedKey opened;
    const LSTATUS result = OpenTarget(hKey, nullptr, 0, KEY_QUERY_VALUE, false, opened);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    // A null name and L"" both name the key's default value.
    const Value* value = opened.key()->FindValue(name ? name : L"");
    if (!value) {
        return ERROR_FILE_NOT_FOUND;
    }
    type = value->type;
    bytes = value->bytes;
    return ERROR_SUCCESS;
}

// The query contract: the type, then the data when it fits (else
// ERROR_MORE_DATA), and the size needed in *size.
LSTATUS CopyValueOut(DWORD type, const std::string& bytes, LPDWORD typeOut, void* data,
                     LPDWORD size) {
    if (typeOut) {
        *typeOut = type;
    }
    // For example, with 12 bytes of data and *size 8, *size becomes 12 and ERROR_MORE_DATA is
    // returned with nothing copied, though *typeOut is still set. Callers make sure `size` is set
    // whenever `data` is. With `data` null, only the size is reported.
    const auto needed = static_cast<DWORD>(bytes.size());
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data) {
        std::memcpy(data, bytes.data(), needed);
    }
    if (size) {
        *size = needed;
    }
    return ERROR_SUCCESS;
}

// Replaces %NAME% by the environment variable's value; unknown names stay.
std::string ExpandEnvironment(const std::string& text) {
    // For example, "a%NOPE%b" with NOPE unset gives "a%NOPE%b". The unmatched '%' is copied and
    // the scan resumes just after it, so the closing '%' can open a new name. "%%" stays "%%",
    // because an empty name is never looked up.
    std::string out;
    size_t position = 0;
    while (position < text.size()) {
        const size_t open = text.find('%', position);
        const size_t close = open == std::string::npos ? open : text.find('%', open + 1);
        if (close == std::string::npos) {
            out += text.substr(position);
            break;
        }
        const std::string name = text.substr(open + 1, close - open - 1);
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        out += text.substr(position, open - position);
        if (value) {
            out += value;
            position = close + 1;
        } else {
            out += '%';
            position = open + 1;
        }
    }
    return out;
}

// Maps a value type to its RRF_RT_ bit. Any other type maps to 0, so no restriction in dwFlags can
// accept it.
DWORD RestrictionBit(DWORD type) {
    switch (type) {
        case REG_NONE:
            return RRF_RT_REG_NONE;
        case REG_SZ:
            return RRF_RT_REG_SZ;
        case REG_EXPAND_SZ:
            return RRF_RT_REG_EXPAND_SZ;
        case REG_BINARY:
            return RRF_RT_REG_BINARY;
        case REG_DWORD:
            return RRF_RT_REG_DWORD;
        case REG_MULTI_SZ:
            return RRF_RT_REG_MULTI_SZ;
        case REG_QWORD:
            return RRF_RT_REG_QWORD;
        default:
            return 0;
    }
}

// String data of the W functions as UTF-8 bytes with one terminator at the end.
std::string NarrowString(const std::string& bytes) {
    // Any trailing odd bytes are dropped, since only whole wide units are kept.
    std::wstring units(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * sizeof(wchar_t));
    // A terminator is added only when the last unit is not already one, so data stored with its
    // terminator does not get two.
    if (units.empty() || units.back() != L'\0') {
        units.push_back(L'\0');
    }
    return standin::Utf8FromWide(units);
}

// RegGetValueA's work after its parameter checks: open the subkey if there is one, read the value,
// convert string data to UTF-8, optionally expand it, then apply the type restriction and the size
// rules.
LSTATUS GetValueA(HKEY hkey, LPCSTR lpSubKey, LPCSTR lpValue, DWORD dwFlags, LPDWORD pdwType,
                  PVOID pvData, LPDWORD pcbData) {
    HKEY key = hkey;
    HKEY opened = nullptr;
    // A null or empty subkey reads from `hkey` itself.
    if (lpSubKey && *lpSubKey) {
        REGSAM view = 0;
        // When both RRF_SUBKEY_ flags are set, the 64-bit view wins.
        if (dwFlags & RRF_SUBKEY_WOW6464KEY) {
            view = KEY_WOW64_64KEY;
        } else if (dwFlags & RRF_SUBKEY_WOW6432KEY) {
            view = KEY_WOW64_32KEY;
        }
        const LSTATUS result = RegOpenKeyExW(hkey, standin::WideFromUtf8(lpSubKey).c_str(), 0,
                                             KEY_QUERY_VALUE | view, &opened);
        if (result != ERROR_SUCCESS) {
            return result;
        }
        key = opened;
    }
    DWORD type = REG_NONE;
    std::string bytes;
    // The temporary handle is closed straight after the read, before the read's result is checked,
    // so it is released on every path.
    LSTATUS result = ReadValue(key, standin::WideFromUtf8(lpValue ? lpValue : "").c_str(), type,
                               bytes);
    if (opened) {
        RegCloseKey(opened);
    }
    if (result != ERROR_SUCCESS) {
        return result;
    }
    // All three string types become UTF-8 with a single terminator, which NarrowString always
    // leaves, so the data is at least one byte long.
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
        bytes = NarrowString(bytes);
        if (type == REG_EXPAND_SZ && (dwFlags & RRF_NOEXPAND) == 0) {
            // The terminator is cut off before expansion and put back afterwards. The expanded
            // value is then reported and restricted as REG_SZ, not REG_EXPAND_SZ.
            bytes = ExpandEnvironment(bytes.substr(0, bytes.size() - 1));
            bytes += '\0';
            type = REG_SZ;
        }
    }
    // The restriction is checked against the type after conversion. An expanded REG_EXPAND_SZ
    // therefore passes with RRF_RT_REG_SZ.
    if ((RestrictionBit(type) & dwFlags) == 0) {
        return ERROR_UNSUPPORTED_TYPE;
    }
    // For example, a REG_DWORD holding 3 bytes is refused rather than copied out.
    if ((type == REG_DWORD && bytes.size() != 4) || (type == REG_QWORD && bytes.size() != 8)) {
        return ERROR_DATATYPE_MISMATCH;
    }
    return CopyValueOut(type, bytes, pdwType, pvData, pcbData);
}

}  // namespace

extern "C" {

// Opening a key needs no right on the handle. The hive is read under a shared lock, and the new
// handle carries the rights of samDesired.
LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired,
                             PHKEY phkResult) {
    if (!phkResult) {
        return ERROR_INVALID_PARAMETER;
    }
    *phkResult = nullptr;
    OpenedKey opened;
    // The reserved options argument is ignored.
    const LSTATUS result = OpenTarget(hKey, lpSubKey, samDesired, 0, false, opened);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    // A missing key gives no handle, and *phkResult stays null.
    if (!opened.key()) {
        return ERROR_FILE_NOT_FOUND;
    }
    *phkResult = NewKeyHandle(opened.target, samDesired);
    return ERROR_SUCCESS;
}

// Creates every missing key along the subkey path at once, or opens the key when it already
// exists.
LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD,
                               REGSAM samDesired, const SECURITY_ATTRIBUTES*, PHKEY phkResult,
                               LPDWORD lpdwDisposition) {
    if (!phkResult || !lpSubKey) {
        return ERROR_INVALID_PARAMETER;
    }
    *phkResult = nullptr;
    OpenedKey opened;
    // The hive is locked exclusively before the check for the key, so no other process can create
    // it in between.
    LSTATUS result = OpenTarget(hKey, lpSubKey, samDesired, 0, true, opened);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    // An empty subkey resolves to the handle's own key, which exists, so the call only opens it
    // again.
    const bool exists = opened.key() != nullptr;
    if (!exists) {
        // KEY_CREATE_SUB_KEY is needed only when something must be created. An existing key opens
        // without it.
        if ((opened.target.handleAccess & KEY_CREATE_SUB_KEY) == 0) {
            return ERROR_ACCESS_DENIED;
        }
        // The hive is saved only when keys were added. When the save fails, no handle is returned,
        // although the keys stay in this call's copy of the tree.
        Walk(opened.hive->root(), opened.target.path, true);
        result = opened.hive->Save();
        if (result != ERROR_SUCCESS) {
            return result;
        }
    }
    // The disposition tells whether the key was found or created.
    if (lpdwDisposition) {
        *lpdwDisposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    }
    *phkResult = NewKeyHandle(opened.target, samDesired);
    return ERROR_SUCCESS;
}

// Reads from the handle's own key under a shared lock, using the query contract of CopyValueOut.
LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved,
                                LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    // A data buffer without a size cannot be checked, so it is refused.
    if (lpReserved || (lpData && !lpcbData)) {
        return ERROR_INVALID_PARAMETER;
    }
    DWORD type = REG_NONE;
    std::string bytes;
    const LSTATUS result = ReadValue(hKey, lpValueName, type, bytes);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    return CopyValueOut(type, bytes, lpType, lpData, lpcbData);
}

// Replaces or adds one value and saves the whole hive before returning.
LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType,
                              const BYTE* lpData, DWORD cbData) {
    if (cbData > 0 && !lpData) {
        return ERROR_INVALID_PARAMETER;
    }
    OpenedKey opened;
    // The reserved argument is ignored, and the value goes on the handle's own key, so key() below
    // is not null.
    const LSTATUS result = OpenTarget(hKey, nullptr, 0, KEY_SET_VALUE, true, opened);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    // The value's bytes are kept exactly as passed, with no check of their length against dwType.
    Key* key = opened.key();
    const std::wstring name = lpValueName ? lpValueName : L"";
    std::string bytes = lpData ? std::string(reinterpret_cast<const char*>(lpData), cbData)
                               : std::string();
    // Replacing a value keeps its position and the spelling of its stored name, and changes only
    // the type and the bytes.
    if (Value* value = key->FindValue(name)) {
        value->type = dwType;
        value->bytes = std::move(bytes);
    } else {
        key->values.push_back({name, dwType, std::move(bytes)});
    }
    return opened.hive->Save();
}

// Removes the first value whose name matches case-insensitively. When no value matches, nothing is
// saved.
LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    OpenedKey opened;
    const LSTATUS result = OpenTarget(hKey, nullptr, 0, KEY_SET_VALUE, true, opened);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    Key* key = opened.key();
    const std::wstring name = lpValueName ? lpValueName : L"";
    // Returning straight after the erase means the invalidated iterator is never advanced.
    for (auto it = key->values.begin(); it != key->values.end(); ++it) {
        if (SameName(it->name, name)) {
            key->values.erase(it);
            return opened.hive->Save();
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

// Deletes one key that has no subkeys. A null subkey is refused, but an empty one resolves to the
// handle's own key and deletes that.
LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    if (!lpSubKey) {
        return ERROR_INVALID_PARAMETER;
    }
    OpenedKey opened;
    // With sam 0, a path from the HKLM root into SOFTWARE is redirected into WOW6432Node, just as
    // for a query.
    const LSTATUS result = OpenTarget(hKey, lpSubKey, 0, 0, true, opened);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    const KeyPath& path = opened.target.path;
    // The path is empty only for a predefined root with an empty subkey.
    if (path.empty()) {
        return ERROR_ACCESS_DENIED;  // a hive's root cannot go
    }
    // The parent is looked up by the path minus its last part, and the key is then found in the
    // parent's vector.
    Key* parent = Walk(opened.hive->root(), KeyPath(path.begin(), path.end() - 1), false);
    Key* key = parent ? parent->FindSubkey(path.back()) : nullptr;
    if (!key) {
        return ERROR_FILE_NOT_FOUND;
    }
    // The key must have no subkeys, but its values do not prevent the deletion.
    if (!key->subkeys.empty()) {
        return ERROR_ACCESS_DENIED;  // only a key without subkeys can be deleted
    }
    // The key's index comes from its distance to the start of the parent's vector.
    parent->subkeys.erase(parent->subkeys.begin() + (key - parent->subkeys.data()));
    return opened.hive->Save();
}

// Closes a handle from RegOpenKeyExW or RegCreateKeyExW.
LSTATUS WINAPI RegCloseKey(HKEY hKey) {
    // The predefined keys are not in the handle table, so closing them succeeds and releases
    // nothing.
    if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER || hKey == HKEY_CLASSES_ROOT ||
        hKey == HKEY_USERS) {
        return ERROR_SUCCESS;
    }
    return standin::ReleaseHandle(reinterpret_cast<HANDLE>(hKey)) ? ERROR_SUCCESS
                                                                 : ERROR_INVALID_HANDLE;
}

// Reads a value, optionally from a subkey, as narrow UTF-8.
LSTATUS WINAPI RegGetValueA(HKEY hkey, LPCSTR lpSubKey, LPCSTR lpValue, DWORD dwFlags,
                            LPDWORD pdwType, PVOID pvData, LPDWORD pcbData) {
    // At least one RRF_RT_ type bit is required. Asking for REG_EXPAND_SZ is allowed only together
    // with RRF_NOEXPAND, because an expanded value is reported as REG_SZ.
    if ((dwFlags & RRF_RT_ANY) == 0 || (pvData && !pcbData) ||
        ((dwFlags & RRF_RT_REG_EXPAND_SZ) && (dwFlags & RRF_NOEXPAND) == 0)) {
        return ERROR_INVALID_PARAMETER;
    }
    // The buffer size is saved first, because GetValueA overwrites *pcbData with the size needed.
    const DWORD room = pcbData ? *pcbData : 0;
    const LSTATUS result = GetValueA(hkey, lpSubKey, lpValue, dwFlags, pdwType, pvData, pcbData);
    // Only the caller's original buffer is zeroed. For example, with an 8-byte buffer and a
    // 12-byte value, *pcbData becomes 12 but only 8 bytes are cleared.
    if (result != ERROR_SUCCESS && pvData && (dwFlags & RRF_ZEROONFAILURE)) {
        std::memset(pvData, 0, room);
    }
    return result;
}

}  // extern "C"
