// nginx from the system, started on a free loopback port with its own
// configuration and prefix folder (never the system's service).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace halvorin_test {
class ChildProcess;
}

namespace downloader_test {

// Serves the files of a folder. The destructor stops nginx. Not copyable.
class NginxServer {
public:
    struct Options {
        std::filesystem::path root;    // the folder served at "/"
        std::filesystem::path prefix;  // nginx's own folder (configuration, logs)
        bool https = false;            // TLS with HTTP/2 and the test certificate
    };

    explicit NginxServer(const Options& options);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // The nginx program, or "" when the system has none.
    static std::string program();

    // Whether it started and answers on its port.
    bool isRunning() const { return running_; }
    // "http(s)://127.0.0.1:<port>" + path.
    std::string url(const std::string& path) const;
    // The access log so far (one line a request, the protocol in quotes).
    std::string accessLog() const;
    // Why it did not start (its error log).
    std::string errorLog() const;

private:
    // Stops nginx gracefully when it runs.
    void stop();

    Options options_;
    int port_ = 0;
    std::unique_ptr<halvorin_test::ChildProcess> nginx_;
    bool running_ = false;
};

}  // namespace downloader_test
