/*
 * Checks PULIB's network helpers against local httplib servers on loopback. It covers what
 * `HttpGet` returns for an answer, a missing page, a timeout and a refused connection, and that
 * HTTPS succeeds only once the machine setting "ca_file" names the test authority. It also covers
 * how `IsInternetConnected` weighs the "connected" and "wininet_connected" settings, and the text
 * rewriting that swaps a URL's host or strips user information. Tests that read machine settings
 * first call `FreshMachineFolder`, so a setting from an earlier test does not carry over.
 */
#include "pulib/NetUtil.h"

#include <gtest/gtest.h>

#include <httplib.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "halvorin_test/LoopbackServer.h"
#include "halvorin_test/TestEnvironment.h"
#include "halvorin_test/TlsFiles.h"
#include "standin/machine.h"

namespace {

// A loopback port that nothing listens on.
int ClosedPort() {
    // Binding to port 0 lets the system pick a free loopback port, read back by `getsockname`. The
    // socket closes without ever listening, so connecting there is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(NetUtilTest, HttpGetAnswers) {
    halvorin_test::FreshMachineFolder();
    // Declared before the server: the "/slow" handler may still use them
    // until the server has stopped.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    httplib::Server server;
    server.Get("/list.json", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("X-Version", "3");
        response.set_content("{\"a\":1}", "application/json");
    });
    server.Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock<std::mutex> lock(mutex);
        // The wait is bounded, so the handler ends even if `release` is never set.
        released.wait_for(lock, std::chrono::seconds(60), [&] { return release; });
        response.set_content("late", "text/plain");
    });
    const halvorin_test::LoopbackServer local(server);
    const std::string origin = local.origin();

    const restclient::Response ok = PULIB::HttpGet(origin + "/list.json", 5);
    EXPECT_EQ(ok.code, 200);
    EXPECT_EQ(ok.body, "{\"a\":1}");
    // The two lookups use different letter case, so headers must be found whatever case the server
    // sent.
    EXPECT_EQ(ok.headers.at("x-version"), "3");
    EXPECT_EQ(ok.headers.at("Content-Type"), "application/json");

    const restclient::Response missing = PULIB::HttpGet(origin + "/none", 5);
    EXPECT_EQ(missing.code, 404);

    // A one-second limit against a handler that blocks must give `kCodeTimedOut` with an empty
    // body.
    const restclient::Response slow = PULIB::HttpGet(origin + "/slow", 1);
    EXPECT_EQ(slow.code, restclient::kCodeTimedOut);
    EXPECT_TRUE(slow.body.empty());
    {
        // Releasing the handler lets the server stop when `local` goes out of scope.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();

    const restclient::Response refused =
        PULIB::HttpGet("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", 5);
    // A refused connection is a failure with error text, not an HTTP status.
    EXPECT_EQ(refused.code, restclient::kCodeFailed);
    EXPECT_FALSE(refused.error.empty());
}

TEST(NetUtilTest, HttpsPeerMustBeTrusted) {
    halvorin_test::FreshMachineFolder();
    httplib::SSLServer server(halvorin_test::TestCertificatePath().c_str(),
                              halvorin_test::TestKeyPath().c_str());
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("secret", "text/plain");
    });
    const halvorin_test::LoopbackServer local(server);
    const std::string url = local.origin("https") + "/";

    // The test certificate is not trusted by default, so the request fails. It succeeds once
    // "ca_file" points at the test authority.
    EXPECT_EQ(PULIB::HttpGet(url, 5).code, restclient::kCodeFailed);

    standin::SetMachineSettingForTesting("ca_file", halvorin_test::TestCaPath());
    const restclient::Response trusted = PULIB::HttpGet(url, 5);
    EXPECT_EQ(trusted.code, 200);
    EXPECT_EQ(trusted.body, "secret");
}

// Only "connected" set to "0" gives false, and "wininet_connected" set to "1" then overrides it.
// With no settings, "1" or an unknown value like "unavailable", the answer is true even when the
// second setting is "0".
TEST(NetUtilTest, InternetConnectedFollowsTheNetworkListThenWininet) {
    struct Row {
        const char* connected;
        const char* wininet;
        bool expected;
    };
    const Row rows[] = {
        {"", "", true},
        {"0", "", false},
        {"0", "1", true},
        {"1", "0", true},
        {"unavailable", "0", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.connected) + "/" + row.wininet);
        halvorin_test::FreshMachineFolder();
        // An empty string in a row means that setting stays unset.
        if (*row.connected) {
            standin::SetMachineSettingForTesting("connected", row.connected);
        }
        if (*row.wininet) {
            standin::SetMachineSettingForTesting("wininet_connected", row.wininet);
        }
        EXPECT_EQ(PULIB::IsInternetConnected(), row.expected);
    }
}

// The host and port are replaced while path, query and fragment stay. With `originHasScheme` the
// origin's scheme replaces the URL's; otherwise the URL keeps its own. A URL without a scheme, or
// an empty one, comes back unchanged.
TEST(NetUtilTest, ReplaceUrlHost) {
    struct Row {
        const char* url;
        const char* origin;
        bool originHasScheme;
        const char* expected;
    };
    const Row rows[] = {
        {"https://a.com:8080/p/f.exe?q=1", "http://b.net", true, "http://b.net/p/f.exe?q=1"},
        {"https://a.com:8080/p/f.exe?q=1", "b.net:81", false, "https://b.net:81/p/f.exe?q=1"},
        {"https://a.com", "http://b.net", true, "http://b.net"},
        {"https://a.com", "b.net", false, "https://b.net"},
        {"https://a.com?q=1", "http://b.net", true, "http://b.net?q=1"},
        {"https://a.com#top", "b.net", false, "https://b.net#top"},
        {"a.com/p", "http://b.net", true, "a.com/p"},
        {"", "http://b.net", true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(PULIB::ReplaceUrlHost(row.url, row.origin, row.originHasScheme), row.expected);
    }
}

// User information runs to the last '@' before the host ends, so "u:p@ss@host" leaves "host". An
// '@' in the path or query stays, and a URL without a scheme is stripped too.
TEST(NetUtilTest, UrlLosesItsUserInformation) {
    struct Row {
        const char* url;
        const char* shown;
    };
    const Row rows[] = {
        {"http://user:pw@host:80/f?q", "http://host:80/f?q"},
        {"https://user@host/f", "https://host/f"},
        {"http://u:p@ss@host/f", "http://host/f"},
        {"http://user:pw@host", "http://host"},
        {"http://user:pw@host?q=a@b", "http://host?q=a@b"},
        {"user:pw@host/f", "host/f"},
        {"http://host/a@b", "http://host/a@b"},
        {"http://host/f", "http://host/f"},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(PULIB::UrlWithoutUserInfo(row.url), row.shown);
    }
}

TEST(NetUtilTest, EveryUrlInATextLosesItsUserInformation) {
    struct Row {
        const char* text;
        const char* shown;
    };
    const Row rows[] = {
        {"Issue another request to this URL: 'http://u:p@h:1/x'",
         "Issue another request to this URL: 'http://h:1/x'"},
        {"from http://a:b@one/ to https://c:d@two/ and back",
         "from http://one/ to https://two/ and back"},
        {"quoted 'http://u:p'w@h/x'", "quoted 'http://h/x'"},
        {"ends in http://u:p@h", "ends in http://h"},
        {"mail to a@b and http://h/a@b", "mail to a@b and http://h/a@b"},
        {"no URL at all", "no URL at all"},
        {"http://", "http://"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(PULIB::TextWithoutUrlUserInfo(row.text), row.shown);
    }
}

}  // namespace
