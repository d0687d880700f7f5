// Text, path and time helpers of the timber logging core.
#pragma once

#include <cstdarg>
#include <ctime>
#include <string>

namespace timber {

// The longest message in units (bytes or wchar_t), terminator included.
constexpr size_t kMaxMessageUnits = 102400;

// printf-style formatting: the text, cut to its first kMaxMessageUnits - 1
// units; empty for a null format, an encoding error or no memory. Never throws.
std::string formatString(const char* format, va_list args);
// The same for wide text; also empty for an empty format.
std::wstring formatWString(const wchar_t* format, va_list args);

// The file name of a path: the text after its last backslash or native
// separator; the whole text when it has none; empty when it ends with one.
//   "d:\src\app\LauncherApp.cpp" => "LauncherApp.cpp"
//   "d:\src\"                    => ""
//   "src/app/main.cpp"           => "main.cpp" where "/" is the native separator
std::string baseName(const char* path);

// The compiler's text of a function reduced to its qualified name: no return
// type, parameters, qualifiers or template arguments. A lambda names the
// function that encloses it. Text that is already a qualified name is kept.
//   "static timber::Forest& timber::Forest::instance()" => "timber::Forest::instance"
//   "const T* ns::Pool<T>::get(U) [with U = int; T = A]" => "ns::Pool::get"
//   "void ns::C::run()::<lambda()>"                      => "ns::C::run"
//   "CLauncherApp::init"                                  => "CLauncherApp::init"
std::string functionName(const char* compilerText);

// UTF-8 <=> wide text (PULIB's conversions, through the system's UTF-8 code
// page, up to the first zero unit); a failed or empty conversion gives an
// empty result.
std::wstring utf8ToWString(const std::string& text);
std::string wstringToUtf8(const std::wstring& text);

// Creates the folder `path` (UTF-8) with its missing parents. Parents are
// found by backslashes and native separators. True when the folder exists
// afterwards; false when it or a parent cannot be created or is not a folder.
[[nodiscard]] bool makeDirs(const std::string& path);

// Local calendar time of `time`; all fields zero when it cannot be converted.
std::tm localCalendarTime(std::time_t time);

}  // namespace timber
