// UTF-8 <=> wide text for the stand-ins and the NSIS host (wchar_t holds
// UTF-32 here), independent of the process locale.
#pragma once

#include <string>

namespace standin {

// Every invalid byte becomes one U+FFFD; `valid` (when given) tells whether
// any did.
//   "a\xC3\xA9" => L"a\u00E9"     "\xC0\x80" => L"\uFFFD\uFFFD"
std::wstring WideFromUtf8(const std::string& text, bool* valid = nullptr);
// Unpaired surrogates and values above U+10FFFF become U+FFFD.
std::string Utf8FromWide(const std::wstring& text);
std::string Utf8FromWide(const wchar_t* text);

// ASCII-only case folding, independent of the C locale.
std::wstring AsciiLower(std::wstring text);
std::string AsciiLower(std::string text);

// Two lower-case hexadecimal digits a byte: "\x01\xAB" => "01ab".
std::string HexFromBytes(const std::string& bytes);

}  // namespace standin
