// Text of the host's transcripts and scripts. UTF-8 <=> WCHAR conversions are
// the stand-in's (standin/text.h).
#pragma once

#include <string>

namespace nsis_host {

// A transcript string: in double quotes, with \" \\ \n \r \t and \xHH for the
// other control characters.
//   say "hi"  =>  "say \"hi\""
std::string Quote(const std::string& text);
std::string Quote(const std::wstring& text);

// Compares with ASCII-only case folding, so that the C library's locale
// (which a plug-in may change) does not matter.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);

}  // namespace nsis_host
