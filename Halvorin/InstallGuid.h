// The per-user install GUID.
#pragma once

#include <string>

// The install GUID: made once per user account and kept in the registry
// (HKEY_CURRENT_USER "SOFTWARE\Microsoft\orsand", value "InstallGuid", 64-bit
// view) as "v3" and a GUID in upper-case 8-4-4-4-12 form, 38 characters.
// Built on first use; filled on the GUI thread during start-up, before any
// worker reads it. No lock guards it.
class CInstallGuid {
public:
    static CInstallGuid& instance();

    CInstallGuid(const CInstallGuid&) = delete;
    CInstallGuid& operator=(const CInstallGuid&) = delete;

    // The GUID (UTF-8), read from the registry at most once per process. A
    // missing or empty value is replaced by a new GUID; when the registry
    // cannot store it, this process keeps using it and the next one makes
    // another. When no GUID can be made at all, the result is empty and
    // nothing is stored (the next call tries again).
    [[nodiscard]] std::string get();

    // Forgets the cached GUID, as a new process would.
    void resetForTesting() { guid_.clear(); }

private:
    CInstallGuid() = default;

    std::string guid_;
};
