// Reading the plain JSON files of the online install: the package list and
// the switch file.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// The JSON value of `text`; null when the text is not valid JSON (the
// parser's error text then goes to stderr). The text "null" gives null too:
//   "{\"a\":1}" => {"a":1}     "[1]" => [1]     "{a" => null     "" => null
[[nodiscard]] nlohmann::json parsePlainJson(const std::string& text);
