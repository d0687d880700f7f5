#include <gtest/gtest.h>

#include <httplib.h>

#include <string>
#include <thread>

#include "halvorin_test/Wait.h"
#include "restclient/Connection.h"

namespace {

// An HTTP server on a free loopback port, serving on its own thread.
class LocalServer {
public:
    LocalServer() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Stopping before the accept loop runs would leave the thread waiting.
        halvorin_test::WaitFor([this] { return server_.is_running(); });
    }
    ~LocalServer() {
        server_.stop();
        thread_.join();
    }
    httplib::Server& server() { return server_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(ConnectionTest, FollowsRedirectsWithinTheLimit) {
    LocalServer local;
    local.server().Get(R"(/hop/(\d+))", [](const httplib::Request& request,
                                             httplib::Response& response) {
        const int left = std::stoi(request.matches[1]);
        if (left == 0) {
            response.set_header("X-Arrived", "yes");
            response.set_content("arrived", "text/plain");
        } else {
            response.set_redirect("/hop/" + std::to_string(left - 1));
        }
    });
    local.server().Get("/elsewhere", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/passwd");
    });

    restclient::Connection connection("");
    const restclient::Response arrived =
        connection.get(local.url("/hop/" + std::to_string(restclient::kMaxRedirects)));
    EXPECT_EQ(arrived.code, 200);
    EXPECT_EQ(arrived.body, "arrived");
    EXPECT_EQ(arrived.headers.count("x-arrived"), 1u);
    EXPECT_EQ(arrived.headers.count("Location"), 0u);

    const restclient::Response tooMany =
        connection.get(local.url("/hop/" + std::to_string(restclient::kMaxRedirects + 1)));
    EXPECT_EQ(tooMany.code, restclient::kCodeFailed);
    EXPECT_FALSE(tooMany.error.empty());

    EXPECT_EQ(connection.get(local.url("/elsewhere")).code, restclient::kCodeFailed);
    EXPECT_EQ(connection.get("file:///etc/passwd").code, restclient::kCodeFailed);
}

TEST(ConnectionTest, RepeatedHeaderFieldsAreJoined) {
    LocalServer local;
    local.server().Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("X-Part", "one");
        response.headers.emplace("X-Part", "two");
        response.set_content("", "text/plain");
    });
    restclient::Connection connection(local.url(""));
    const restclient::Response response = connection.get("/");
    EXPECT_EQ(response.code, 200);
    EXPECT_EQ(response.headers.at("X-PART"), "one, two");
}

}  // namespace
