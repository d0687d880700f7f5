// PULIB's network functions: an HTTP GET with a time-out, the connectivity
// test, the replacement of a URL's origin and the removal of URLs' user
// information. Synchronous; none logs. Safe from any thread.
#pragma once

#include <string>

#include "restclient/Connection.h"

namespace PULIB {

// GETs the URL on a new connection; the answer takes at most `timeoutSeconds`.
// The response's code is the HTTP status, or the REST client's failure code
// (restclient::kCodeTimedOut, restclient::kCodeFailed) when no answer came.
[[nodiscard]] restclient::Response HttpGet(const std::string& url, int timeoutSeconds);

// Whether the machine reaches the internet: the network list manager's answer,
// and when it says no, wininet's connected state. True when the network list
// manager cannot be asked.
[[nodiscard]] bool IsInternetConnected();

// The URL with its scheme and host (and port) replaced:
//   ("https://a.com:8080/p/f?q=1", "http://b.net", true)  => "http://b.net/p/f?q=1"
//   ("https://a.com:8080/p/f?q=1", "b.net:81", false)     => "https://b.net:81/p/f?q=1"
//   ("https://a.com?q=1", "http://b.net", true)           => "http://b.net?q=1"
//   ("https://a.com", "http://b.net", true)               => "http://b.net"
//   ("no scheme", ...)                                    => "no scheme"
// The host part ends at the first "/", "?" or "#" after "://".
[[nodiscard]] std::string ReplaceUrlHost(const std::string& url, const std::string& origin,
                                         bool originHasScheme);

// The URL without its user information, which may hold a password: what a
// log line or a stored file may show of it. A URL without any stays as it is.
//   "http://user:pw@host:80/f?q" => "http://host:80/f?q"
//   "user:pw@host/f" (no scheme) => "host/f"
//   "http://host/a@b" => "http://host/a@b"
[[nodiscard]] std::string UrlWithoutUserInfo(const std::string& url);
// The text with every URL in it ("scheme://...") without its user
// information, for lines that quote URLs among other text:
//   "to 'http://u:p@h/x'" => "to 'http://h/x'"
// A URL's authority ends at "/", "?", "#", a blank or the end of the text;
// everything in it up to its last "@" goes.
[[nodiscard]] std::string TextWithoutUrlUserInfo(const std::string& text);

}  // namespace PULIB
