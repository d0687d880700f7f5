// URLs as the downloader shows and keeps them: without their user
// information, which may hold a password.
#pragma once

#include <string>

namespace DOWNLOADER {

// One URL without its user information; a URL without any stays as it is.
//   "http://user:pw@host:80/f?q" => "http://host:80/f?q"
//   "user:pw@host/f" (no scheme) => "host/f"
//   "http://host/a@b" => "http://host/a@b"
std::string withoutUserInfo(const std::string& url);

// Text with every URL in it ("scheme://...") without its user information:
//   "to 'http://u:p@h/x'" => "to 'http://h/x'"
// A URL's authority ends at '/', '?', '#', a blank or the end of the text;
// everything in it up to its last '@' goes.
std::string withoutUrlUserInfo(const std::string& text);

}  // namespace DOWNLOADER
