/*
 * Implements Connection::get by building one libcurl easy handle per request, setting its
 * protocol, redirect, TLS, time-out and size limits, and collecting the answer through two
 * callbacks that both write into the same Response. OnBody appends body bytes and refuses any
 * chunk that would pass kMaxBodyBytes, which makes libcurl end the transfer. OnHeader feeds each
 * header line to TakeHeaderLine, which drops the fields gathered so far whenever a new status line
 * begins, so only the final answer's fields remain. On a failed transfer the partial body and
 * headers are discarded, and code tells a time-out apart from other failures.
 */
#include "restclient/Connection.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "tlstrust/TrustStore.h"

namespace restclient {

namespace {

constexpr const char* kUserAgent = "Halvorin-RestClient/1.0";
constexpr const char* kWebProtocols = "http,https";

// std::call_once runs curl_global_init once per process, even when several threads construct their
// first connections at the same time; its result is not checked.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Both callbacks run inside libcurl: an exception must not leave them. Taking
// fewer bytes than offered makes libcurl end the transfer with an error.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    try {
        std::string& body = static_cast<Response*>(user)->body;
        // Written as a subtraction so the sum cannot overflow; body.size() stays within
        // kMaxBodyBytes because only chunks that fit are appended. Example: with 10 bytes of room
        // left, an 11-byte chunk returns 0 and fails the transfer, while a 10-byte one fills the
        // body exactly.
        if (size * count > kMaxBodyBytes - body.size()) {
            return 0;
        }
        body.append(data, size * count);
    } catch (...) {
        return 0;
    }
    return size * count;
}

// A text of only blanks gives an empty string; otherwise spaces, tabs and line ends are cut from
// both ends, which removes the CRLF that ends each header line.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// One header line; a status line starts the fields of a new answer (after a
// redirect or an interim 1xx answer).
void TakeHeaderLine(const std::string& line, HeaderFields& headers) {
    // libcurl passes the header lines of every answer, redirects and 1xx ones included, so
    // clearing here leaves only the last answer's fields.
    if (line.compare(0, 5, "HTTP/") == 0) {
        headers.clear();
        return;
    }
    const size_t colon = line.find(':');
    // Skips the blank line that ends the headers, any line without a colon, and a line starting
    // with a colon, which would give an empty name.
    if (colon == std::string::npos || colon == 0) {
        return;
    }
    const std::string name = Trim(line.substr(0, colon));
    const std::string value = Trim(line.substr(colon + 1));
    // The lookup ignores ASCII case, so "X-Part: one" then "x-part: two" end as one entry under
    // the first spelling, valued "one, two".
    auto found = headers.find(name);
    if (found == headers.end()) {
        headers.emplace(name, value);
    } else {
        found->second += ", " + value;
    }
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    try {
        TakeHeaderLine(std::string(data, size * count), static_cast<Response*>(user)->headers);
    } catch (...) {
        return 0;
    }
    return size * count;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

}  // namespace

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    // ASCII only: the process locale (which Qt sets from the environment) must
    // not change how header names compare.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(AsciiLower(x)) <
               static_cast<unsigned char>(AsciiLower(y));
    });
}

Connection::Connection(std::string baseUrl) : baseUrl_(std::move(baseUrl)) { GlobalInit(); }

// Negative values become 0, which get treats as no limit.
void Connection::setTimeout(int seconds) { timeoutSeconds_ = std::max(seconds, 0); }

Response Connection::get(const std::string& url) {
    Response response;
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        response.error = "cannot create a transfer";
        return response;
    }
    const std::string target = baseUrl_ + url;
    // libcurl writes its message here during the transfer; zeroed so that an empty message can be
    // told apart below.
    char error[CURL_ERROR_SIZE] = {};
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, target.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    // Both the first URL and every redirect target must be http or https, so a redirect to a file
    // URL fails the request.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kWebProtocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    static_cast<void>(tlstrust::UseMachineStore(handle));
    if (timeoutSeconds_ > 0) {
        // The same number of seconds bounds the connect phase and the whole transfer.
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds_));
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutSeconds_));
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response);
    // Rejects at once an answer whose declared length is over the limit; an answer without a
    // length is stopped by OnBody instead.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response);

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        response.code = result == CURLE_OPERATION_TIMEDOUT ? kCodeTimedOut : kCodeFailed;
        // Prefers libcurl's detailed message, falling back to the generic text for the code when
        // the buffer stayed empty.
        response.error = *error ? error : curl_easy_strerror(result);
        // A failure code never comes with a partial body or headers.
        response.body.clear();
        response.headers.clear();
        return response;
    }
    long status = 0;
    // With redirects followed, this is the status of the final answer.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.code = static_cast<int>(status);
    return response;
}

}  // namespace restclient
