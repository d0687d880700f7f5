/*
 * Starts the system's nginx as a child process under a private prefix folder, with a generated
 * configuration that listens on a loopback port and serves options_.root, optionally over TLS with
 * HTTP/2. The constructor picks a port, writes the configuration, starts nginx in the foreground
 * and waits until the port accepts connections or nginx exits. A failed attempt is stopped and
 * retried on a new port, up to five tries. stop sends SIGQUIT and waits for the exit; the
 * destructor calls it.
 */
#include "NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "halvorin_test/ChildProcess.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/TlsFiles.h"
#include "halvorin_test/Wait.h"

namespace downloader_test {

namespace {

// A port that was free a moment ago (nginx cannot report the one it got).
int freePort() {
    // Binding to port 0 lets the kernel choose. The socket is closed at once so nginx can take the
    // port, though something else may take it first. Returns 0 on any failure.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

bool accepts(int port) {
    // A connect that succeeds shows something listens on the port; the socket is closed right
    // away.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return connected;
}

}  // namespace

std::string NginxServer::program() {
    // Checks fixed install paths for an executable file.
    for (const char* path : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"}) {
        if (::access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

NginxServer::NginxServer(const Options& options) : options_(options) {
    const std::string nginx = program();
    // Without nginx, running_ stays false and isRunning reports it.
    if (nginx.empty()) {
        return;
    }
    const auto prefix = options_.prefix;
    // Both folders have to exist before nginx starts; the temp paths in the configuration point
    // every module's buffering into the prefix.
    std::filesystem::create_directories(prefix / "logs");
    std::filesystem::create_directories(prefix / "temp");
    // A port taken between the test and nginx makes nginx exit: try another.
    for (int attempt = 0; attempt < 5 && !running_; ++attempt) {
        port_ = freePort();
        std::string listen = "listen 127.0.0.1:" + std::to_string(port_);
        std::string tls;
        if (options_.https) {
            listen += " ssl http2";
            tls = "ssl_certificate " + halvorin_test::TestCertificatePath() +
                  ";\n    ssl_certificate_key " + halvorin_test::TestKeyPath() + ";\n";
        }
        const std::string temp = (prefix / "temp").string();
        // As root, the workers run as root too. daemon off keeps nginx in the foreground, so the
        // child process is nginx itself and its end can be seen.
        const std::string config =
            std::string(::geteuid() == 0 ? "user root;\n" : "") +
            "worker_processes 1;\n"
            "daemon off;\n"
            "pid " + (prefix / "nginx.pid").string() + ";\n"
            "error_log " + (prefix / "logs/error.log").string() + ";\n"
            "events { worker_connections 128; }\n"
            "http {\n"
            "  access_log " + (prefix / "logs/access.log").string() + ";\n"
            "  client_body_temp_path " + temp + "; proxy_temp_path " + temp + ";\n"
            "  fastcgi_temp_path " + temp + "; uwsgi_temp_path " + temp + ";\n"
            "  scgi_temp_path " + temp + ";\n"
            "  server {\n    " + listen + ";\n    " + tls +
            "    root " + options_.root.string() + ";\n  }\n}\n";
        const auto configPath = prefix / "nginx.conf";
        halvorin_test::WriteFile(configPath, config);

        halvorin_test::ChildProcess::Options child;
        // -e sets the error log before the configuration is read, so early startup errors also
        // land in the prefix.
        child.arguments = {nginx,
                           "-p",
                           prefix.string(),
                           "-c",
                           configPath.string(),
                           "-e",
                           (prefix / "logs/error.log").string()};
        nginx_ = std::make_unique<halvorin_test::ChildProcess>(child);
        // A program that cannot be started is not retried.
        if (!nginx_->started()) {
            nginx_.reset();
            return;
        }
        // Running only when the port accepts and nginx has not ended, for example because another
        // process held the port.
        running_ = halvorin_test::WaitFor([&] { return nginx_->hasEnded() || accepts(port_); }) &&
                   !nginx_->hasEnded();
        if (!running_) {
            // Stopped before the next attempt, so no nginx is left behind.
            stop();
        }
    }
}

NginxServer::~NginxServer() { stop(); }

void NginxServer::stop() {
    if (nginx_) {
        // QUIT: a graceful stop, which also ends the workers.
        nginx_->kill(SIGQUIT);
        // Waits up to a minute and ignores the outcome.
        static_cast<void>(nginx_->waitForExit(std::chrono::seconds(60)));
        nginx_.reset();
    }
}

std::string NginxServer::url(const std::string& path) const {
    return std::string(options_.https ? "https" : "http") + "://127.0.0.1:" +
           std::to_string(port_) + path;
}

std::string NginxServer::accessLog() const {
    return halvorin_test::ReadFile(options_.prefix / "logs/access.log");
}

std::string NginxServer::errorLog() const {
    return halvorin_test::ReadFile(options_.prefix / "logs/error.log");
}

}  // namespace downloader_test
