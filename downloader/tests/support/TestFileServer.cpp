/*
 * Serves one in-memory file over the raw HTTP server and writes each answer's head and body by
 * hand, so a test can switch faults on between requests. The constructor gives the raw server a
 * handler that sends each request through handle: a redirect first, then a 404 for any other path,
 * then a forced HEAD or GET status, and only then sendFile. The content, its version counter, the
 * pending switch and the redirects share mutex_, while the fault flags are atomics read as each
 * request is answered. sendFile picks the range, encoding and framing, then writes the body in
 * blocks that pacing, dropping and stalling can cut short.
 */
#include "TestFileServer.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace downloader_test {

namespace {

// The most bytes written per send; pacing is checked once per block, and the drop and stall limits
// trim a block so that sending stops on their exact byte count.
constexpr size_t kSendBlock = 16384;

// "bytes=10-19" => (10, 19); "bytes=10-" => (10, size - 1). False when it
// does not fit the file.
bool parseRange(const std::string& value, int64_t size, int64_t& first, int64_t& last) {
    // Both start at -1 so that "bytes=10-" (one conversion, b untouched) means up to the end. A
    // start that is missing or negative, as in "bytes=-5", is refused. An end past the file is
    // clamped: for size 100, "bytes=90-200" gives 90..99. For an empty file any range is refused.
    long long a = -1;
    long long b = -1;
    if (std::sscanf(value.c_str(), "bytes=%lld-%lld", &a, &b) < 1 || a < 0 || a >= size) {
        return false;
    }
    first = a;
    last = b < 0 || b >= size ? size - 1 : b;
    return first <= last;
}

}  // namespace

std::string gzipOf(const std::string& text) {
    // Zero-initialised so that zlib uses its default allocator.
    z_stream stream{};
    // 15 window bits + 16: a gzip wrapper.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Sized so that a single deflate call with Z_FINISH holds the whole output; the resize then
    // trims it to the bytes actually written.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// server_ is declared last, so it is built after everything its handler reads and destroyed first,
// which stops its connection threads before those members go.
TestFileServer::TestFileServer(std::string content)
    : content_(std::move(content)),
      server_(std::make_unique<RawHttpServer>(
          [this](const HttpRequest& request, RawConnection& connection) {
              handle(request, connection);
          })) {}

void TestFileServer::setContent(std::string content) {
    std::lock_guard<std::mutex> lock(mutex_);
    content_ = std::move(content);
    // A new version changes the ETag or Last-Modified value, so an If-Range that names the
    // previous version no longer matches.
    ++version_;
}

void TestFileServer::setContentAfterNextHead(std::string content) {
    std::lock_guard<std::mutex> lock(mutex_);
    nextContent_ = std::move(content);
    // The switch happens in sendFile, so only a HEAD that reaches the file counts: not a
    // redirected one, and not one answered with headStatus.
    switchAfterHead_ = true;
}

std::string TestFileServer::validatorValue() const {
    int version = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        version = version_;
    }
    switch (validator.load()) {
        case Validator::ETAG:
            return "\"v" + std::to_string(version) + "\"";
        case Validator::LAST_MODIFIED: {
            char date[64];
            // The version becomes the time of day on a fixed day: version 61 gives 00:01:01.
            // Versions below 86400 stay distinct.
            std::snprintf(date, sizeof(date), "Sat, 01 Jan 2000 %02d:%02d:%02d GMT",
                          version / 3600 % 24, version / 60 % 60, version % 60);
            return date;
        }
        case Validator::NONE:
            break;
    }
    return {};
}

std::string TestFileServer::content() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return content_;
}

void TestFileServer::addRedirect(const std::string& path, const std::string& location) {
    std::lock_guard<std::mutex> lock(mutex_);
    redirects_[path] = location;
}

// Reads the raw server's whole log, so GETs that were redirected or got 404 are listed too.
std::vector<std::string> TestFileServer::getRanges() const {
    std::vector<std::string> ranges;
    for (const auto& request : server_->requests()) {
        if (request.method == "GET") {
            ranges.push_back(request.header("range"));
        }
    }
    return ranges;
}

void TestFileServer::handle(const HttpRequest& request, RawConnection& connection) {
    std::string location;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Matched on the exact target. A redirect wins over every other answer, even for
        // "/file.bin".
        const auto it = redirects_.find(request.target);
        if (it != redirects_.end()) {
            location = it->second;
        }
    }
    if (!location.empty()) {
        connection.send(responseHead(
            302, {"Location: " + location, "Content-Length: 0", "Connection: close"}, bareLf));
        return;
    }
    if (request.target != "/file.bin") {
        const std::string page = "<html>not here</html>";
        connection.send(responseHead(404, {"Content-Length: " + std::to_string(page.size()),
                                           "Connection: close"}) +
                        page);
        return;
    }
    // The forced status carries no validator and no Accept-Ranges header.
    if (request.method == "HEAD" && headStatus != 0) {
        connection.send(responseHead(headStatus, {"Content-Length: 0", "Connection: close"}));
        return;
    }
    if (request.method == "GET" && getStatus != 0) {
        const std::string page = "<html>error " + std::to_string(getStatus.load()) + "</html>";
        connection.send(responseHead(getStatus, {"Content-Type: text/html",
                                                 "Content-Length: " + std::to_string(page.size()),
                                                 "Connection: close"}) +
                        page);
        return;
    }
    sendFile(request, connection);
}

void TestFileServer::sendFile(const HttpRequest& request, RawConnection& connection) {
    const std::string file = content();
    const auto size = static_cast<int64_t>(file.size());
    int64_t first = 0;
    // For an empty file last is -1, and the substr below takes zero bytes.
    int64_t last = size - 1;
    const std::string range = request.header("range");
    const std::string version = validatorValue();
    // A range of another version than the client has is not sent: the whole
    // file is.
    const std::string ifRange = request.header("if-range");
    // With validator NONE the version is "", so any If-Range is a mismatch and the whole file is
    // sent.
    const bool sameVersion = ifRange.empty() || ifRange == version || ignoreIfRange;
    const bool ranged =
        !range.empty() && !ignoreRange && sameVersion && parseRange(range, size, first, last);
    std::string body =
        file.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));

    std::vector<std::string> headers = {"Content-Type: application/octet-stream"};
    if (!keepAlive) {
        headers.push_back("Connection: close");
    }
    headers.push_back(refuseRanges ? "Accept-Ranges: none" : "Accept-Ranges: bytes");
    if (validator == Validator::ETAG) {
        headers.push_back("ETag: " + version);
    } else if (validator == Validator::LAST_MODIFIED) {
        headers.push_back("Last-Modified: " + version);
    }
    if (ranged) {
        // Only the header moves: for bytes=10-19 of 100 it says "bytes 11-20/100" while the body
        // still holds bytes 10..19.
        const int64_t shift = shiftedRange ? 1 : 0;
        headers.push_back("Content-Range: bytes " + std::to_string(first + shift) + "-" +
                          std::to_string(last + shift) + "/" + std::to_string(size));
    }
    bool chunkedBody = chunked;
    // storedGzip only adds the header and sends the content unchanged. gzipRanges compresses 206
    // bodies and forces chunked framing. Plain gzip applies only to whole-file answers whose
    // Accept-Encoding mentions gzip.
    if (storedGzip) {
        headers.push_back("Content-Encoding: gzip");
    } else if (ranged && gzipRanges) {
        body = gzipOf(body);
        headers.push_back("Content-Encoding: gzip");
        chunkedBody = true;
    } else if (!ranged && gzip &&
               request.header("accept-encoding").find("gzip") != std::string::npos) {
        body = gzipOf(body);
        headers.push_back("Content-Encoding: gzip");
    }
    // A HEAD reports size plus the delta whatever the encoding: size 100 with delta -1 gives 99.
    // Otherwise a HEAD states the length of the body a GET would carry.
    if (request.method == "HEAD" && headLengthDelta != 0) {
        headers.push_back("Content-Length: " + std::to_string(size + headLengthDelta));
    } else if (chunkedBody) {
        headers.push_back("Transfer-Encoding: chunked");
    } else {
        headers.push_back("Content-Length: " + std::to_string(body.size()));
    }
    // Done before the head is sent, so a request that follows this answer already gets the new
    // content and version.
    if (request.method == "HEAD") {
        // The answer names the old file; whatever comes after it sees the new one.
        std::lock_guard<std::mutex> lock(mutex_);
        if (switchAfterHead_) {
            switchAfterHead_ = false;
            content_ = std::move(nextContent_);
            ++version_;
        }
    }
    // A failed send means the peer is gone; returning without keepOpen lets the server close the
    // connection.
    if (!connection.send(responseHead(ranged ? 206 : 200, headers, bareLf))) {
        return;
    }
    if (request.method == "HEAD") {
        if (keepAlive) {
            connection.keepOpen();
        }
        return;
    }

    // Read once, so a test that changes them mid-body does not alter this answer.
    const int64_t drop = dropAfter;
    const int64_t stall = stallAfter;
    const int64_t bytesPerSecond = pace;
    const auto begin = std::chrono::steady_clock::now();
    size_t sent = 0;
    while (sent < body.size()) {
        // Each block waits until sent/pace seconds after begin: with pace 16384 the second block
        // waits until 1 s in. A false from waitUntil means the server is stopping.
        if (bytesPerSecond > 0 &&
            !connection.waitUntil(begin + std::chrono::microseconds(static_cast<int64_t>(sent) *
                                                                    1000000 / bytesPerSecond))) {
            return;
        }
        size_t block = std::min(kSendBlock, body.size() - sent);
        // For dropAfter 20000 with 16384 already sent, the block shrinks to 3616. A limit at or
        // below sent gives 0, so a limit of 0 ends or stalls right after the head.
        for (int64_t limit : {drop, stall}) {
            if (limit >= 0 && sent + block > static_cast<size_t>(limit)) {
                block = static_cast<size_t>(limit) > sent ? static_cast<size_t>(limit) - sent : 0;
            }
        }
        if (block > 0) {
            const std::string piece = body.substr(sent, block);
            // A chunk is its size in hex, CRLF, the data and CRLF: 16384 bytes start with
            // "4000\r\n".
            const std::string framed =
                chunkedBody ? [&] {
                    char size[32];
                    std::snprintf(size, sizeof(size), "%zx\r\n", piece.size());
                    return size + piece + "\r\n";
                }()
                        : piece;
            if (!connection.send(framed)) {
                return;
            }
            sent += block;
        }
        // Ends without the closing chunk and without keepOpen, so the server closes the connection
        // mid-body.
        if (drop >= 0 && sent >= static_cast<size_t>(drop)) {
            return;
        }
        if (stall >= 0 && sent >= static_cast<size_t>(stall)) {
            connection.stall();
            return;
        }
    }
    // The closing zero chunk is sent only after the whole body.
    if (chunkedBody && !connection.send("0\r\n\r\n")) {
        return;
    }
    // Kept open only once a complete answer has gone out.
    if (keepAlive) {
        connection.keepOpen();
    }
}

}  // namespace downloader_test
