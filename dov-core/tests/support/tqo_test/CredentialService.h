// A credential service of the log service for tests: a cpp-httplib server on
// a free loopback port that answers "/api/sdk/sls/token", checks signatures
// with the key it was given and records every request.
//
// Thread-safe: the server answers on its own threads while a test scripts it
// and reads what arrived. Not copyable; the server stops with the object.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Server;
}
namespace halvorin_test {
class LoopbackServer;
}

namespace tqo_test {

class CredentialService {
public:
    struct Request {
        std::string body;
        std::map<std::string, std::string> headers;
    };

    explicit CredentialService(std::string signKey);
    ~CredentialService();
    CredentialService(const CredentialService&) = delete;
    CredentialService& operator=(const CredentialService&) = delete;

    bool isServing() const;
    // "http://127.0.0.1:<port>".
    std::string origin() const;

    // Every later request gets this status and body.
    void answer(int status, std::string body);
    // While on, requests are recorded and then held without an answer until
    // it is turned off or the service ends.
    void holdAnswers(bool on);
    // A successful answer: credentials "id-1", "secret-1", "token-1", the
    // given endpoint, project "p", logstore and SDK-error logstore.
    static std::string credentials(const std::string& endpoint,
                                   const std::string& logstore = "client-sdk",
                                   const std::string& sdkErrorLogstore = "client_sdk_error");

    std::vector<Request> requests() const;
    // Whether the body's signature is the one its members and our key give
    // (the upper-case MD5 of the percent-encoded signing text), as computed
    // here, apart from the product's signing code.
    bool isSignedWithOurKey(const std::string& body) const;

private:
    std::string signKey_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::condition_variable released_;
    int status_ = 200;
    std::string answer_;
    bool holding_ = false;
    bool ending_ = false;
    // Last: the server stops before what its handler uses goes.
    std::unique_ptr<httplib::Server> http_;
    std::unique_ptr<halvorin_test::LoopbackServer> server_;
};

}  // namespace tqo_test
