/*
 * Strips user information such as "user:pw@" from URL authorities. dropUserInfoAt scans from the
 * start of an authority to its end and erases everything up to the last '@' inside it. It returns
 * the shortened end so the caller can go on scanning.
 */
#include "downloader/detail/UrlText.h"

#include <cstring>

namespace DOWNLOADER {

namespace {

constexpr char kSchemeEnd[] = "://";
constexpr size_t kSchemeEndLength = sizeof(kSchemeEnd) - 1;

bool endsAuthority(char c) { return c != '\0' && std::strchr("/?# \t\r\n", c) != nullptr; }

// Removes the user information of the authority that begins at begin;
// returns where the authority ends now.
size_t dropUserInfoAt(std::string& text, size_t begin) {
    size_t end = begin;
    while (end < text.size() && !endsAuthority(text[end])) {
        ++end;
    }
    // Example: for "u:p@h/x" with begin 0, end is 5 at '/' and rfind finds '@' at 3. Four
    // characters are erased, giving "h/x", and the function returns 1.
    const size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
    // An '@' before begin lies in earlier text, not in this authority, so nothing is erased.
    if (at == std::string::npos || at < begin || at >= end) {
        return end;
    }
    text.erase(begin, at + 1 - begin);
    return end - (at + 1 - begin);
}

}  // namespace

std::string withoutUserInfo(const std::string& url) {
    std::string result = url;
    const size_t scheme = result.find(kSchemeEnd);
    dropUserInfoAt(result, scheme == std::string::npos ? 0 : scheme + kSchemeEndLength);
    return result;
}

std::string withoutUrlUserInfo(const std::string& text) {
    std::string result = text;
    size_t from = 0;
    for (;;) {
        const size_t scheme = result.find(kSchemeEnd, from);
        if (scheme == std::string::npos) {
            return result;
        }
        // Scanning resumes where the shortened authority ends, so the erased span and that
        // authority are not searched again.
        from = dropUserInfoAt(result, scheme + kSchemeEndLength);
    }
}

}  // namespace DOWNLOADER
