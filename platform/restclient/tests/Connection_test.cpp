/*
 * Runs Connection against plain HTTP servers on the loopback interface: redirect chains up to and
 * one past kMaxRedirects, redirects and URLs outside http and https, repeated header fields, and
 * bodies exactly at and one byte beyond kMaxBodyBytes, with and without a declared length. Each
 * test registers handlers on an httplib server, wraps it in a LoopbackServer, and builds its
 * request URLs on that server's origin().
 */
#include "restclient/Connection.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <string>

#include "halvorin_test/LoopbackServer.h"

namespace {

TEST(ConnectionTest, FollowsRedirectsWithinTheLimit) {
    httplib::Server server;
    // "/hop/<n>" redirects to "/hop/<n-1>" until n reaches 0, so it takes exactly n redirects:
    // with kMaxRedirects of 5, "/hop/5" arrives and "/hop/6" needs a sixth and fails.
    server.Get(R"(/hop/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const int left = std::stoi(request.matches[1]);
        if (left == 0) {
            response.set_header("X-Arrived", "yes");
            response.set_content("arrived", "text/plain");
        } else {
            response.set_redirect("/hop/" + std::to_string(left - 1));
        }
    });
    server.Get("/elsewhere", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/passwd");
    });
    const halvorin_test::LoopbackServer local(server);

    // An empty base URL, so each get names a full URL.
    restclient::Connection connection("");
    const restclient::Response arrived =
        connection.get(local.origin() + "/hop/" + std::to_string(restclient::kMaxRedirects));
    EXPECT_EQ(arrived.code, 200);
    EXPECT_EQ(arrived.body, "arrived");
    // The lowercase lookup relies on the case-insensitive map; no Location field shows that the
    // redirect answers' fields were dropped.
    EXPECT_EQ(arrived.headers.count("x-arrived"), 1u);
    EXPECT_EQ(arrived.headers.count("Location"), 0u);

    const restclient::Response tooMany =
        connection.get(local.origin() + "/hop/" + std::to_string(restclient::kMaxRedirects + 1));
    EXPECT_EQ(tooMany.code, restclient::kCodeFailed);
    EXPECT_FALSE(tooMany.error.empty());

    // The redirect leaves http and https, so the request fails instead of reading a local file;
    // the direct file URL below fails the same way.
    EXPECT_EQ(connection.get(local.origin() + "/elsewhere").code, restclient::kCodeFailed);
    EXPECT_EQ(connection.get("file:///etc/passwd").code, restclient::kCodeFailed);
}

TEST(ConnectionTest, RepeatedHeaderFieldsAreJoined) {
    httplib::Server server;
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("X-Part", "one");
        // emplace adds a second field of the same name rather than replacing the first, so the
        // answer carries X-Part twice.
        response.headers.emplace("X-Part", "two");
        response.set_content("", "text/plain");
    });
    const halvorin_test::LoopbackServer local(server);
    restclient::Connection connection(local.origin());
    const restclient::Response response = connection.get("/");
    EXPECT_EQ(response.code, 200);
    // Looked up in upper case, so the match must ignore ASCII case.
    EXPECT_EQ(response.headers.at("X-PART"), "one, two");
}

TEST(ConnectionTest, AnswersBeyondTheBodyLimitFail) {
    // "/<n>" answers n bytes with a Content-Length, "/chunked/<n>" without.
    httplib::Server server;
    server.Get(R"(/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(std::string(std::stoul(request.matches[1]), 'x'), "text/plain");
    });
    server.Get(R"(/chunked/(\d+))",
               [](const httplib::Request& request, httplib::Response& response) {
                   const size_t size = std::stoul(request.matches[1]);
                   response.set_chunked_content_provider(
                       "text/plain", [size](size_t offset, httplib::DataSink& sink) {
                           // Pieces of at most 64 KiB; since 4 MiB divides evenly by 64 KiB, the
                           // size one byte beyond the limit ends with a one-byte piece.
                           const size_t piece = std::min<size_t>(64 * 1024, size - offset);
                           sink.write(std::string(piece, 'x').data(), piece);
                           if (offset + piece == size) {
                               sink.done();
                           }
                           return true;
                       });
               });
    const halvorin_test::LoopbackServer local(server);
    struct Row {
        const char* name;
        std::string path;
        int code;
    };
    // 4194304 and 4194305 bytes.
    const std::string limit = std::to_string(restclient::kMaxBodyBytes);
    const std::string beyond = std::to_string(restclient::kMaxBodyBytes + 1);
    const Row rows[] = {
        {"at the limit", "/" + limit, 200},
        {"declared beyond the limit", "/" + beyond, restclient::kCodeFailed},
        {"chunked at the limit", "/chunked/" + limit, 200},
        {"chunked beyond the limit", "/chunked/" + beyond, restclient::kCodeFailed},
    };
    restclient::Connection connection(local.origin());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const restclient::Response response = connection.get(row.path);
        EXPECT_EQ(response.code, row.code) << response.error;
        // A failed request clears its body, so failing rows expect 0 bytes and passing rows
        // exactly the limit.
        EXPECT_EQ(response.body.size(), row.code == 200 ? restclient::kMaxBodyBytes : 0u);
    }
}

}  // namespace
