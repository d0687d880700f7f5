// The servers of an online install, on loopback.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace halvorin_fakes {

// What an online install reaches on the network, served by one HTTP server on
// 127.0.0.1 (a free port):
//   GET .../launcherpack.json            the static package list, below any
//                                        policy base (the download host's path)
//   GET /api/v2/launcherpack/list        the package-list API's answer
//   GET, HEAD /packages/<name>           the package, with byte ranges
//   GET /api/user_country                the country lookup ("KR")
// The lists name the package at packageUrl() with its version code and MD5,
// unless the options give them another form or size.
// serviceTablesJson() points the installer's download hosts and country
// lookups here (HALVORIN_SERVICE_TABLES).
//
// Runs on its own threads from construction to destruction; every member is
// safe from any thread.
class PackageServer {
public:
    struct Options {
        std::filesystem::path package;  // the file served as the package
        // Its file name; percent-encoded in the URL.
        std::string packageName = "Cindrath Launcher Setup.exe";
        std::string version = "1.0.2";
        int64_t versionCode = 1002;
        // The list's "pack_md5"; empty: the package's own MD5.
        std::string md5;
        // Whether the lists give "pack_md5" at all.
        bool listsMd5 = true;
        // Package requests answered 503 before the package is served.
        int failedPackageRequests = 0;
        // Package downloads (GET) answered 503 before the package is served
        // (its file information is answered).
        int failedPackageGets = 0;
        // Package downloads (GET) served with one byte changed before the
        // package itself is served: a file of another MD5.
        int corruptPackageRequests = 0;
        // The package's pace; 0 sends it as fast as the network goes.
        int64_t bytesPerSecond = 0;
        // How many package downloads (GET) go at that pace, the first ones;
        // 0: every one.
        int pacedPackageRequests = 0;
        // The first package download (GET) closes its connection after this
        // many bytes of the body; 0: none does.
        int64_t firstGetDropsAfter = 0;
        // When not empty, the lists' "latest_version" as this JSON text.
        std::string latestVersion;
        // User information ("user:password") in the package URL that the
        // lists give; empty: none.
        std::string packageUrlUserInfo;
        // The lists' JSON escapes every "/" as "\/", as some servers'
        // encoders do.
        bool escapedSlashes = false;
        // Blanks after the lists' JSON up to this many bytes; kEndlessList:
        // blanks without end (no length, until the client goes).
        int64_t listBytes = 0;
    };
    static constexpr int64_t kEndlessList = -1;

    explicit PackageServer(const Options& options);
    ~PackageServer();
    PackageServer(const PackageServer&) = delete;
    PackageServer& operator=(const PackageServer&) = delete;

    // "http://127.0.0.1:<port>"; empty when the server could not start.
    const std::string& origin() const;
    std::string packageUrl() const;
    // The package's MD5 in lower-case hex.
    const std::string& packageMd5() const;
    // The override file's JSON: this server as every region's only download
    // host and country lookup.
    std::string serviceTablesJson() const;

    // "GET /packages/..." lines of the requests received so far, oldest
    // first (HEAD for HEAD requests, the query included).
    std::vector<std::string> requests() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The lower-case hex MD5 of the file; empty when it cannot be read.
std::string FileMd5(const std::filesystem::path& file);

}  // namespace halvorin_fakes
