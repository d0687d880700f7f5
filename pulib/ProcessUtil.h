// PULIB's process and shell functions: finding, killing and starting
// programs, and opening web pages. Thin and synchronous; none logs. Safe from
// any thread.
#pragma once

#include <cstdint>
#include <string>

#include "pulib/WindowsTypes.h"

namespace PULIB {

// The full path of the process's executable, or empty when the process cannot
// be opened or asked.
[[nodiscard]] std::wstring GetProcessImagePath(uint32_t processId);

// Whether another process runs an executable of that file name (ASCII case
// ignored) from that folder (compared as paths, ASCII case ignored, slash and
// backslash alike; one trailing separator ignored). An empty folder matches
// any folder. False when the process list cannot be read.
[[nodiscard]] bool IsProcessRunning(const std::wstring& name, const std::wstring& folder);

// Terminates (exit code 0) every process, the caller included, whose
// executable has exactly that file name and, unless `folder` is empty, lies
// exactly in that folder: case matters and a trailing separator is not
// dropped. False only when the process list cannot be read.
[[nodiscard]] bool KillProcessByName(const std::wstring& name, const std::wstring& folder);

// Starts `file` with the parameters (one command line, split by the Windows
// rules, never by a shell) in `folder`, shown or hidden, with the verb (e.g.
// "open"). Returns the new process's handle, which the caller must close; null
// when no process was started, with the shell's error code (2: no such file,
// 3: no such folder, ...) stored in `instance` when it is not null.
[[nodiscard]] HANDLE RunProcess(const wchar_t* file, const wchar_t* parameters,
                                const wchar_t* folder, bool show, const wchar_t* verb,
                                HINSTANCE* instance);

// Opens an absolute http or https URL with the default handler, else with
// "msedge.exe", else with "iexplore.exe", the URL given as one argument. Any
// other text is not opened: false.
[[nodiscard]] bool OpenUrl(const std::string& url);

}  // namespace PULIB
