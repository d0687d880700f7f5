// Path text shared by PULIB's path, module and process functions: both
// separators are accepted when splitting; the platform's preferred one
// (backslash on Windows, slash elsewhere) is written.
#pragma once

#include <filesystem>
#include <string>

namespace PULIB::detail {

constexpr wchar_t kPreferredSeparator =
    static_cast<wchar_t>(std::filesystem::path::preferred_separator);

inline bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// The position of the last separator, or npos: "c:\\a/b.exe" => 4, "b.exe" => npos.
inline size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"/\\"); }

// A std::filesystem path for a wide path, through UTF-8 on every platform.
std::filesystem::path ToFsPath(const std::wstring& path);

// Every run of separators becomes one `separator`: "C://a\\\\b/" => "C:/a/b/".
std::wstring CollapseSeparators(const std::wstring& path, wchar_t separator);

}  // namespace PULIB::detail
