// A file served over plain HTTP by the raw server, with switchable faults.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RawHttpServer.h"

namespace downloader_test {

// Serves one file at "/file.bin" (HEAD and GET, single byte ranges with 206,
// If-Range against the validator it sends) and redirects at the paths given.
// The faults below are read per request, so a test may change them between
// runs. Not copyable.
class TestFileServer {
public:
    // What the answers name the file's version by; each new content is a new
    // version.
    enum class Validator {
        NONE,
        ETAG,           // a strong ETag
        LAST_MODIFIED,  // only Last-Modified
    };

    explicit TestFileServer(std::string content);

    // Replaces the file.
    void setContent(std::string content);
    // Replaces the file once the next HEAD request is answered.
    void setContentAfterNextHead(std::string content);
    std::string content() const;
    // path answers 302 with "Location: location" and "Content-Length: 0".
    void addRedirect(const std::string& path, const std::string& location);

    std::atomic<int> headStatus{0};           // HEAD answers this status, no file headers
    std::atomic<int> getStatus{0};            // GET answers this status with an error page
    std::atomic<bool> ignoreRange{false};     // a Range gets 200 and the whole file
    std::atomic<bool> ignoreIfRange{false};   // a Range gets 206 of the file as it is now,
                                              // whatever version If-Range names
    std::atomic<bool> shiftedRange{false};    // a Range gets 206 for one byte further on
    std::atomic<bool> chunked{false};         // no Content-Length: chunked bodies
    std::atomic<bool> bareLf{false};          // header lines end in LF only
    std::atomic<bool> gzip{false};            // gzip when asked and the whole file is sent
    std::atomic<bool> refuseRanges{false};    // "Accept-Ranges: none"
    std::atomic<int64_t> dropAfter{-1};       // a GET body ends (closed) after this many bytes
    std::atomic<int64_t> stallAfter{-1};      // a GET body stalls after this many bytes
    std::atomic<int64_t> pace{0};             // bytes per second of each GET body; 0: at once
    std::atomic<int64_t> headLengthDelta{0};  // HEAD's Content-Length is off by this (always sent)
    std::atomic<bool> storedGzip{false};      // the content is stored gzip-encoded: every answer
                                              // says "Content-Encoding: gzip"
    std::atomic<bool> gzipRanges{false};      // every 206 body is the gzip of its range, chunked,
                                              // asked or not
    std::atomic<Validator> validator{Validator::NONE};
    std::atomic<bool> keepAlive{false};       // a whole answer of the file keeps its
                                              // connection open for the next request

    std::string url(const std::string& path = "/file.bin") const { return server_->url(path); }
    std::vector<HttpRequest> requests() const { return server_->requests(); }
    // The GET requests' Range headers ("" for none), in order.
    std::vector<std::string> getRanges() const;
    RawHttpServer& raw() { return *server_; }

private:
    void handle(const HttpRequest& request, RawConnection& connection);
    void sendFile(const HttpRequest& request, RawConnection& connection);

    // The validator of the content's version, "" for NONE.
    std::string validatorValue() const;

    mutable std::mutex mutex_;
    std::string content_;                           // guarded by mutex_
    int version_ = 1;                               // guarded by mutex_
    bool switchAfterHead_ = false;                  // guarded by mutex_
    std::string nextContent_;                       // guarded by mutex_
    std::map<std::string, std::string> redirects_;  // guarded by mutex_
    std::unique_ptr<RawHttpServer> server_;
};

// The gzip form of text.
std::string gzipOf(const std::string& text);

}  // namespace downloader_test
