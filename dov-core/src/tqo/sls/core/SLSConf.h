// The settings of the log-service credential endpoint.
#pragma once

#include <string>

namespace tqo {
namespace sls {

// Where and how the credential exchange asks for log-service credentials.
// The reporter fills it while it configures itself and shares it; afterwards
// it is only read.
struct SLSConf {
    std::string host;       // base URL of the platform service
    std::string tokenPath;  // path of the credential request
    std::string signKey;    // key of the request's signature
    bool production = false;
    std::string userAgent;  // the request's "User-Agent"
};

}  // namespace sls
}  // namespace tqo
