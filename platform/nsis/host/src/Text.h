// Text conversions of the host: UTF-8 in scripts, transcripts and file names,
// WCHAR on the plug-in stack.
#pragma once

#include <string>

namespace nsis_host {

// Invalid UTF-8 bytes become U+FFFD; `valid` (when given) tells whether any did.
std::wstring WideFromUtf8(const std::string& text, bool* valid = nullptr);
// Units that are no character become U+FFFD.
std::string Utf8FromWide(const std::wstring& text);

// A transcript string: in double quotes, with \" \\ \n \r \t and \xHH for the
// other control characters.
//   say "hi"  =>  "say \"hi\""
std::string Quote(const std::string& text);
std::string Quote(const std::wstring& text);

// Compares with ASCII-only case folding, so that the C library's locale
// (which a plug-in may change) does not matter.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);

}  // namespace nsis_host
