// PULIB::CRegistry: registry access below one root key. Every operation opens
// its key for that one call and returns the Windows error code of the first
// step that failed, or 0 (ERROR_SUCCESS); out-values are left unchanged on
// failure. The caller passes the registry view (KEY_WOW64_64KEY or nothing);
// each operation adds the access it needs. Copyable; one object is not meant
// for two threads at once.
#pragma once

#include <string>

#include "pulib/WindowsTypes.h"

namespace PULIB {

class CRegistry {
public:
    // Root HKEY_LOCAL_MACHINE.
    CRegistry();

    void SetRootKey(HKEY root);

    // Deletes the subkey `name` of the key (only a key without subkeys), or its
    // value `name`. Opens the key with the flags and KEY_ALL_ACCESS.
    [[nodiscard]] LONG Delete(const std::wstring& keyPath, const std::wstring& name, bool isKey,
                              const REGSAM& flags);

    // A REG_DWORD value. A value of another type gives 0 and leaves `value` as
    // it was; one larger than 1040 bytes gives ERROR_MORE_DATA.
    [[nodiscard]] LONG GetDwordValue(const std::wstring& keyPath, const std::wstring& valueName,
                                     DWORD& value, const REGSAM& flags);

    // A REG_SZ, REG_EXPAND_SZ (not expanded) or REG_MULTI_SZ value as text,
    // without its final terminator (a REG_MULTI_SZ keeps the inner ones), with
    // its type. Data without a terminator keeps its last character; data
    // shorter than one character gives the empty text. Another type gives 0,
    // `value` unchanged and type 0. `type` is 0 from the moment the key is
    // open. The key is opened with `access` as given.
    [[nodiscard]] LONG GetStringValue(const std::wstring& keyPath, const std::wstring& valueName,
                                      std::wstring& value, DWORD& type, REGSAM access);

    // Writes the text with its terminator as a value of that type, creating the
    // key when it is missing. Opens the key with the flags and KEY_WRITE.
    [[nodiscard]] LONG SetValue(const std::wstring& keyPath, const std::wstring& valueName,
                                const std::wstring& data, DWORD type, const REGSAM& flags);

private:
    HKEY root_;
};

}  // namespace PULIB
