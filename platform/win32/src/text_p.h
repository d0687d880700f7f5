// UTF-8 <=> wide text for the stand-ins (wchar_t holds UTF-32 here).
#pragma once

#include <string>

namespace standin {

// Invalid sequences become U+FFFD; valid, when given, tells whether there
// were none.
std::wstring WideFromUtf8(const std::string& text, bool* valid = nullptr);
// Unpaired surrogates and values above U+10FFFF become U+FFFD.
std::string Utf8FromWide(const std::wstring& text);
std::string Utf8FromWide(const wchar_t* text);

// ASCII-only case folding, independent of the C locale.
std::wstring AsciiLower(std::wstring text);
std::string AsciiLower(std::string text);

}  // namespace standin
