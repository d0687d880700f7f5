/*
 * Reads, writes and deletes registry values and keys below one root key. Each call opens its key
 * with RegOpenKeyExW or RegCreateKeyExW into an OpenKey guard, which closes the key on every
 * return path. Calls share only the root handle, and SetRootKey changes it for later calls. No key
 * stays open beyond one call, so the calls need no particular order.
 */
#include "pulib/Registry.h"

#include <cstring>
#include <vector>

#include "pulib/WindowsInclude.h"

namespace PULIB {

namespace {

// The first string query holds 130 characters (260 bytes on Windows); a
// longer value is read again with the size the registry reported.
constexpr DWORD kFirstStringChars = 130;
// GetDwordValue queries into a buffer of this size; a REG_DWORD fills only its first 4 bytes, and
// those are copied out.
constexpr DWORD kDwordQueryBytes = 1040;

// Closes the key when the call is done.
class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey() {
        if (key_) {
            RegCloseKey(key_);
        }
    }
    // Copying is deleted so that two guards never close the same handle.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    // This is the output slot for the open or create call. The handle stays null when that call
    // fails, so the destructor skips it.
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

}  // namespace

CRegistry::CRegistry() : root_(HKEY_LOCAL_MACHINE) {}

void CRegistry::SetRootKey(HKEY root) { root_ = root; }

LONG CRegistry::Delete(const std::wstring& keyPath, const std::wstring& name, bool isKey,
                       const REGSAM& flags) {
    OpenKey key;
    LONG result = RegOpenKeyExW(root_, keyPath.c_str(), 0, flags | KEY_ALL_ACCESS, key.out());
    if (result != ERROR_SUCCESS) {
        return result;
    }
    // In both branches `name` is looked up below the opened key, not below the root.
    return isKey ? RegDeleteKeyW(key.get(), name.c_str())
                 : RegDeleteValueW(key.get(), name.c_str());
}

LONG CRegistry::GetDwordValue(const std::wstring& keyPath, const std::wstring& valueName,
                              DWORD& value, const REGSAM& flags) {
    OpenKey key;
    LONG result = RegOpenKeyExW(root_, keyPath.c_str(), 0, flags | KEY_READ, key.out());
    if (result != ERROR_SUCCESS) {
        return result;
    }
    BYTE data[kDwordQueryBytes] = {};
    DWORD size = sizeof(data);
    DWORD type = REG_NONE;
    result = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, data, &size);
    if (result == ERROR_SUCCESS && type == REG_DWORD) {
        // memcpy is used rather than a cast because the byte buffer has no DWORD alignment.
        std::memcpy(&value, data, sizeof(value));
    }
    return result;
}

LONG CRegistry::GetStringValue(const std::wstring& keyPath, const std::wstring& valueName,
                               std::wstring& value, DWORD& type, REGSAM access) {
    OpenKey key;
    LONG result = RegOpenKeyExW(root_, keyPath.c_str(), 0, access, key.out());
    if (result != ERROR_SUCCESS) {
        return result;
    }
    type = REG_NONE;
    std::vector<BYTE> data(kFirstStringChars * sizeof(WCHAR));
    DWORD size = static_cast<DWORD>(data.size());
    DWORD valueType = REG_NONE;
    result = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &valueType, data.data(),
                              &size);
    // ERROR_MORE_DATA leaves in `size` the byte count the value needs. The buffer is resized to
    // that count and queried again, and the second call refreshes valueType and size.
    if (result == ERROR_MORE_DATA) {
        data.assign(size, 0);
        result = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &valueType, data.data(),
                                  &size);
    }
    if (result != ERROR_SUCCESS) {
        return result;
    }
    if (valueType != REG_SZ && valueType != REG_EXPAND_SZ && valueType != REG_MULTI_SZ) {
        return ERROR_SUCCESS;
    }
    // Bytes become characters, rounding down. A REG_SZ "abc" stored as 8 bytes gives 4 characters,
    // and the last one is the terminator dropped below; an odd 7 bytes would give 3.
    std::wstring text(size / sizeof(WCHAR), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(WCHAR));
    if (!text.empty() && text.back() == L'\0') {
        text.pop_back();
    }
    value = std::move(text);
    type = valueType;
    return ERROR_SUCCESS;
}

LONG CRegistry::SetValue(const std::wstring& keyPath, const std::wstring& valueName,
                         const std::wstring& data, DWORD type, const REGSAM& flags) {
    OpenKey key;
    LONG result = RegCreateKeyExW(root_, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  flags | KEY_WRITE, nullptr, key.out(), nullptr);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    // The size counts the terminator: "abc" is written as (3 + 1) * 2 = 8 bytes, the form
    // GetStringValue strips again on reading.
    return RegSetValueExW(key.get(), valueName.c_str(), 0, type,
                          reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(WCHAR)));
}

}  // namespace PULIB
