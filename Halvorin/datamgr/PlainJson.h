// Reading JSON from outside: the plain files of the online install (the
// package list and the switch file) and the answers of services.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// The JSON value of `text`; null when the text is not valid JSON (the
// parser's error and where it stopped then go to stderr, never the text,
// which may hold a password). The text "null" gives null too:
//   "{\"a\":1}" => {"a":1}     "[1]" => [1]     "{a" => null     "" => null
[[nodiscard]] nlohmann::json parsePlainJson(const std::string& text);

// `text` as a log line may show it: every URL in it without its user
// information (PULIB::TextWithoutUrlUserInfo), also inside a JSON string that
// escapes its characters, whose string is then written anew; the rest of the
// text stays as it is, valid JSON or not:
//   {"u":"https://a:pw@h/f"}         => {"u":"https://h/f"}
//   {"u":"https:\/\/a:pw\u0040h\/f"} => {"u":"https://h/f"}
[[nodiscard]] std::string plainJsonForLog(const std::string& text);

// `value` as the int that the JSON library makes of it: a boolean as 0 or 1,
// a number with a fraction truncated toward zero. False, with `error` set and
// `out` unchanged, for another type and for a number outside int, which the
// library would wrap or convert with undefined behaviour (2^32 + 200 => 200,
// 1e300 => anything):
//   7 => 7     7.9 => 7     true => 1     "7", 4294967496, 1e300 => false
[[nodiscard]] bool jsonToInt(const nlohmann::json& value, int& out, std::string& error);
