// PULIB's module, resource, GUID, language and clock functions. Thin and
// synchronous; none logs. Safe from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "pulib/WindowsTypes.h"

namespace PULIB {

// The module's file name ("Halvorin.dll") and its folder with a trailing
// separator; empty when the module has no name with a separator. A null
// module is the program's executable.
[[nodiscard]] std::wstring GetModuleName(HMODULE module);
[[nodiscard]] std::wstring GetModuleDir(HMODULE module);

// The same for this library's module handle, which is null: the file name and
// the folder of the program that loaded the plug-in.
[[nodiscard]] std::wstring GetCurrentModuleName();
[[nodiscard]] std::wstring GetCurrentModuleDir();

// The 64-bit Program Files folder from the registry ("ProgramW6432Dir"), else
// the SystemDrive folder when it exists, else empty.
[[nodiscard]] std::wstring GetProgramFiles64Dir();

// The resource's bytes (valid as long as the module is loaded) with their size
// in `size`; null when it is missing or empty (`size` unchanged).
[[nodiscard]] const void* LoadResourceData(HMODULE module, uint16_t type, const std::wstring& name,
                                           uint32_t* size);

// A new random GUID as 36 upper-case characters
// ("6B29FC40-CA47-4C1A-9B3E-1F3E5B7D9A0C"); empty on failure.
[[nodiscard]] std::string CreateGuidString();

// The code of the user's interface language ("zh_CN", "pt_BR", "en", ...);
// false (and `code` empty) for a language the installer does not offer.
[[nodiscard]] bool GetSystemLanguage(std::wstring& code);

// Milliseconds since 1970-01-01 UTC.
[[nodiscard]] uint64_t GetCurrentTimeMs();

}  // namespace PULIB
