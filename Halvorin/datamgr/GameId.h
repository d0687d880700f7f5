// Reading the game id that the installer script passes as text.
#pragma once

#include <cstdint>
#include <string>

// Reads the decimal number at the start of `text` as std::stoll does: leading
// blanks skipped, an optional sign, the longest run of digits, the rest
// ignored ("12ab" => 12, " 7" => 7). False, with `id` unchanged and `error`
// set, when no number starts the text or it does not fit in 64 bits ("ab",
// "99999999999999999999").
[[nodiscard]] bool parseGameId(const std::wstring& text, int64_t& id, std::string& error);
