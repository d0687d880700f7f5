// Letter case of the downloader's protocol text (header names and values, hex
// digests), independent of the C locale.
#pragma once

#include <string>
#include <string_view>

namespace DOWNLOADER {

// A to Z become a to z; every other byte stays: "Content-MD5" => "content-md5".
inline std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

}  // namespace DOWNLOADER
