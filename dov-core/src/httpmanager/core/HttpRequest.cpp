/*
 * Holds one request and derives its URL and method name from the method. The GET form puts a
 * non-empty body into the query string, and the form type uses formUrl_ alone. identity is the
 * full URL, so requests with the same URL count as the same.
 */
#include "httpmanager/core/HttpRequest.h"

#include <utility>

namespace httpmgr {

Equalable::~Equalable() = default;

HttpRequest::HttpRequest(int method, std::string url, std::string path, std::string body)
    : method(method), url_(std::move(url)), path_(std::move(path)), body_(std::move(body)) {}

HttpRequest::~HttpRequest() = default;

std::string HttpRequest::identity() const { return fullUrl(); }

std::string HttpRequest::fullUrl() const {
    switch (method) {
        case kMethodGet:
            // Example: url "u", path "/p" and body "x=1" give "u/p?x=1". An empty body adds no
            // "?".
            return body_.empty() ? url_ + path_ : url_ + path_ + "?" + body_;
        case kMethodPost:
            return url_ + path_;
        case kMethodForm:
            return formUrl_;
        default:
            // Unknown methods give an empty URL.
            return {};
    }
}

std::string HttpRequest::methodName() const {
    switch (method) {
        case kMethodGet:
            return "GET";
        case kMethodPost:
            return "POST";
        default:
            // The form method and unknown methods give an empty name in the log lines.
            return {};
    }
}

std::string HttpRequest::contentType() const {
    const auto it = headers.find("Content-Type");
    // Empty when there is no Content-Type entry.
    return it == headers.end() ? std::string() : it->second;
}

}  // namespace httpmgr
