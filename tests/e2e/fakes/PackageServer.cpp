#include "PackageServer.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace halvorin_fakes {

namespace {

// Largest piece handed to a sink per call, both for package bytes and for endless-list padding; it
// also sets how finely pacing sleeps.
constexpr size_t kChunk = 64 * 1024;
// How far an endless list goes at most.
constexpr size_t kEndlessListLimit = 64 * 1024 * 1024;

// A missing or unreadable file gives an empty string, so the served package is then empty.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns lowercase hex, two characters per digest byte (32 for MD5), or an empty string when
// hashing fails.
std::string Md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1) {
        return {};
    }
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

// "Launcher Setup.exe" => "Launcher%20Setup.exe": everything but the
// unreserved characters of URLs is encoded.
std::string PercentEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : text) {
        // Every byte outside these, including each byte of a multi-byte UTF-8 character, becomes
        // %XX with upper-case hex.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

// "http://127.0.0.1:80" with "u:p" => "http://u:p@127.0.0.1:80"; "" keeps it.
std::string PackageOrigin(const std::string& origin, const std::string& userInfo) {
    const size_t host = origin.find("://");
    // Without credentials, or for an origin with no scheme separator, the origin is returned
    // unchanged.
    if (userInfo.empty() || host == std::string::npos) {
        return origin;
    }
    return origin.substr(0, host + 3) + userInfo + "@" + origin.substr(host + 3);
}

}  // namespace

struct PackageServer::State {
    Options options;
    std::string package;
    std::string md5;
    std::string origin;
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    std::vector<std::string> requests;
    // Package requests of any method answered 503; this countdown is spent before failedGetsLeft.
    int failuresLeft = 0;
    // GETs of the package answered 503 once failuresLeft is spent.
    int failedGetsLeft = 0;
    int corruptionsLeft = 0;
    int pacedLeft = 0;  // paced GETs of the package to come; -1: all
    bool dropPending = false;  // the next GET of the package is dropped
    // The package with its middle byte changed.
    std::string corruptPackage;

    // pack_size is the real package size even when the corrupt copy is served, and download_url
    // points at this server's /packages/ route with the encoded name.
    nlohmann::json latestVersion() const {
        nlohmann::json version = {
            {"download_url", PackageOrigin(origin, options.packageUrlUserInfo) + "/packages/" +
                                 PercentEncode(options.packageName)},
            {"version", options.version},
            {"version_code", options.versionCode},
            {"pack_size", package.size()},
            {"update_strategy", 1}};
        if (options.listsMd5) {
            // An MD5 given in the options overrides the computed one, so a test can list a wrong
            // checksum.
            version["pack_md5"] = options.md5.empty() ? md5 : options.md5;
        }
        return version;
    }

    // The list as the options make it: its JSON, then any blanks.
    void serveList(const nlohmann::json& list, httplib::Response& response) const {
        std::string text = list.dump();
        // Escapes each slash as "\/", which is still valid JSON: "a/b" becomes "a\/b", and the
        // next search starts at at+2, past the slash just escaped, so none is escaped twice.
        for (size_t at = text.find('/'); options.escapedSlashes && at != std::string::npos;
             at = text.find('/', at + 2)) {
            text.insert(at, 1, '\\');
        }
        if (options.listBytes == kEndlessList) {
            response.set_chunked_content_provider(
                "application/json", [text](size_t offset, httplib::DataSink& sink) {
                    // The first call sends the JSON; each later call sends 64 KiB of spaces, so a
                    // client waiting for the body's end keeps reading.
                    if (offset == 0) {
                        return sink.write(text.data(), text.size());
                    }
                    // Bounded all the same: a client that never stops reading
                    // ends here.
                    if (offset > kEndlessListLimit) {
                        sink.done();
                        return true;
                    }
                    static const std::string kBlanks(kChunk, ' ');
                    return sink.write(kBlanks.data(), kBlanks.size());
                });
            return;
        }
        std::string body = text;
        // Only pads: a listBytes smaller than the JSON leaves the body whole rather than cutting
        // it.
        if (options.listBytes > static_cast<int64_t>(body.size())) {
            body.resize(static_cast<size_t>(options.listBytes), ' ');
        }
        response.set_content(body, "application/json");
    }

    nlohmann::json listedVersion() const {
        // Raw JSON text from the options replaces the built entry; nlohmann's parse throws if that
        // text is not valid JSON.
        return options.latestVersion.empty() ? latestVersion()
                                             : nlohmann::json::parse(options.latestVersion);
    }

    void servePackage(const httplib::Request& request, httplib::Response& response) {
        bool corrupt = false;
        bool paced = false;
        int64_t dropAfter = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Failures are checked before the name, so while a countdown lasts even a request for
            // an unknown name gets 503 and uses one up.
            if (failuresLeft > 0 || (request.method == "GET" && failedGetsLeft > 0)) {
                --(failuresLeft > 0 ? failuresLeft : failedGetsLeft);
                response.status = 503;
                return;
            }
            if (request.method == "GET" && corruptionsLeft > 0) {
                --corruptionsLeft;
                corrupt = true;
            }
            if (request.method == "GET" && pacedLeft != 0) {
                // -1 stays -1, so every GET is paced; a positive count falls to zero, and later
                // GETs are no longer paced.
                pacedLeft -= pacedLeft > 0 ? 1 : 0;
                paced = true;
            }
            if (request.method == "GET" && dropPending) {
                // Only the first GET is cut short; every later one has dropAfter 0.
                dropPending = false;
                dropAfter = options.firstGetDropsAfter;
            }
        }
        // Accepts the name as given or percent-encoded, since the list's URL carries the encoded
        // form.
        const std::string name = request.matches[1];
        if (name != options.packageName && name != PercentEncode(options.packageName)) {
            response.status = 404;
            return;
        }
        response.set_header("Accept-Ranges", "bytes");
        const int64_t pace = paced ? options.bytesPerSecond : 0;
        // The corrupt copy has the same size, so the declared length fits both; both strings live
        // in State and outlive the response.
        const std::string* bytes = corrupt ? &corruptPackage : &package;
        response.set_content_provider(
            package.size(), "application/octet-stream",
            [bytes, pace, dropAfter](size_t offset, size_t length, httplib::DataSink& sink) {
                // Returning false ends the transfer mid-body. With dropAfter 100000, writes of
                // 65536 and 34464 bytes go out, then the call at offset 100000 fails.
                if (dropAfter > 0 && static_cast<int64_t>(offset) >= dropAfter) {
                    return false;  // the connection closes
                }
                size_t size = std::min(length, kChunk);
                if (dropAfter > 0) {
                    size = std::min(size, static_cast<size_t>(dropAfter) - offset);
                }
                // At 32768 bytes per second, a 65536-byte chunk sleeps 2 s; with bytesPerSecond 0,
                // nothing waits.
                if (pace > 0) {
                    // The server's own pace, not a wait for the client.
                    std::this_thread::sleep_for(
                        std::chrono::microseconds(static_cast<int64_t>(size) * 1000000 / pace));
                }
                return sink.write(bytes->data() + offset, size);
            });
    }
};

PackageServer::PackageServer(const Options& options) : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.options = options;
    state.package = ReadBytes(options.package);
    state.md5 = Md5Hex(state.package);
    state.failuresLeft = options.failedPackageRequests;
    state.failedGetsLeft = options.failedPackageGets;
    state.dropPending = options.firstGetDropsAfter > 0;
    state.corruptionsLeft = options.corruptPackageRequests;
    // A count of zero or less marks every GET as paced (-1); whether any GET waits still depends
    // on bytesPerSecond.
    state.pacedLeft = options.pacedPackageRequests > 0 ? options.pacedPackageRequests : -1;
    state.corruptPackage = state.package;
    if (!state.corruptPackage.empty()) {
        // XOR with a nonzero value always changes the middle byte, so the corrupt copy's MD5
        // differs; an empty package has no byte to change.
        state.corruptPackage[state.corruptPackage.size() / 2] ^= 0x5A;
    }

    // Recorded before the answer goes out, so a client that has its answer
    // finds its request here.
    state.server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->requests.push_back(request.method + " " + request.target);
            // Unhandled lets routing go on to the matching route after the request is logged.
            return httplib::Server::HandlerResponse::Unhandled;
        });
    // Any path ending in launcherpack.json returns the bare list; the API route below wraps the
    // same entry in code and data.
    state.server.Get(R"(.*/launcherpack\.json)",
                     [this](const httplib::Request&, httplib::Response& response) {
                         state_->serveList({{"latest_version", state_->listedVersion()}}, response);
                     });
    state.server.Get(
        "/api/v2/launcherpack/list", [this](const httplib::Request&, httplib::Response& response) {
            state_->serveList(
                {{"code", 0}, {"data", {{"latest_version", state_->listedVersion()}}}}, response);
        });
    state.server.Get("/packages/(.+)",
                     [this](const httplib::Request& request, httplib::Response& response) {
                         state_->servePackage(request, response);
                     });
    state.server.Get("/api/user_country", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"code":200,"data":{"country_code":"kr"}})", "application/json");
    });

    // On failure the origin stays empty and no thread starts, so origin() then returns an empty
    // string.
    const int port = state.server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        return;
    }
    state.origin = "http://127.0.0.1:" + std::to_string(port);
    // listen_after_bind blocks until stop(), so it runs on its own thread; the lambda reaches
    // State through this.
    state.thread = std::thread([this] { state_->server.listen_after_bind(); });
}

PackageServer::~PackageServer() {
    // stop() makes listen_after_bind return; joining only a started thread covers a failed bind.
    state_->server.stop();
    if (state_->thread.joinable()) {
        state_->thread.join();
    }
}

const std::string& PackageServer::origin() const { return state_->origin; }

std::string PackageServer::packageUrl() const {
    // Built fresh on each call, so it carries the same user info and encoding as the served list.
    return state_->latestVersion()["download_url"].get<std::string>();
}

const std::string& PackageServer::packageMd5() const { return state_->md5; }

std::string PackageServer::serviceTablesJson() const {
    const std::vector<std::string> hosts = {state_->origin};
    // Every host table points at this one server.
    const nlohmann::json tables = {{"cnDownloadHosts", hosts},
                                   {"globalDownloadHosts", hosts},
                                   {"cindrathDownloadHosts", hosts},
                                   {"cnCountryHost", state_->origin},
                                   {"globalCountryHost", state_->origin},
                                   {"cindrathCountryHost", state_->origin}};
    return tables.dump();
}

std::vector<std::string> PackageServer::requests() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Returns a copy taken under the lock, since handlers append from other threads.
    return state_->requests;
}

std::string FileMd5(const std::filesystem::path& file) {
    std::error_code error;
    // Missing files and folders give an empty string, not the MD5 of no bytes.
    if (!std::filesystem::is_regular_file(file, error)) {
        return {};
    }
    return Md5Hex(ReadBytes(file));
}

}  // namespace halvorin_fakes
