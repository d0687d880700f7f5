// One request of the HTTP manager.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "httpmanager/core/Equalable.h"

namespace httpmgr {

// The method codes of a request.
constexpr int kMethodGet = 1;
constexpr int kMethodPost = 2;
constexpr int kMethodForm = 3;  // multipart form POST to the form URL

// A proxy; used when port is above 0.
struct HttpProxy {
    std::string host;
    int port = 0;
};

// A request: method, base URL and path, body (the POST fields, or the query
// of a GET), form URL and parts, headers, time-outs and proxy. Always held by
// std::shared_ptr; a fill function may change it before each attempt. Not
// synchronised: one attempt at a time uses it.
class HttpRequest : public Equalable {
public:
    HttpRequest(int method, std::string url, std::string path, std::string body);
    ~HttpRequest() override;

    // The full URL, as fullUrl gives it.
    [[nodiscard]] std::string identity() const override;

    // The URL a transfer goes to:
    //   GET  => url + path, then "?" + body when the body is not empty
    //   POST => url + path (the body never enters the URL)
    //   form => the form URL
    //   any other method => ""
    [[nodiscard]] std::string fullUrl() const;
    // "GET" for 1, "POST" for 2, "" for any other code.
    [[nodiscard]] std::string methodName() const;
    // The "Content-Type" header (exact key), or "".
    [[nodiscard]] std::string contentType() const;

    [[nodiscard]] std::string url() const { return url_; }
    [[nodiscard]] std::string path() const { return path_; }
    [[nodiscard]] std::string body() const { return body_; }
    [[nodiscard]] std::string formUrl() const { return formUrl_; }
    [[nodiscard]] nlohmann::json formData() const { return formData_; }
    void setFormUrl(std::string formUrl) { formUrl_ = std::move(formUrl); }
    // An object whose string members become the form's parts.
    void setFormData(nlohmann::json formData) { formData_ = std::move(formData); }

    // Sent in ascending byte order of the keys; keys compare exactly.
    std::map<std::string, std::string> headers;
    int method;
    int retry_count = 0;
    int conn_timeout = 8;  // seconds
    int oper_timeout = 8;  // seconds
    HttpProxy proxy;

private:
    std::string url_;
    std::string path_;
    std::string body_;
    std::string formUrl_;
    nlohmann::json formData_ = nlohmann::json::object();
};

}  // namespace httpmgr
