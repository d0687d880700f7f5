// The result of every HTTP manager call.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

namespace httpmgr {

// The result codes of the manager (a parse function may give any other).
constexpr int kCodeOk = 0;
constexpr int kCodeNetworkError = 1000002;  // no client or answer, or the transfer failed
constexpr int kCodeHttpError = 1000004;     // a status other than 200 and 204
constexpr int kCodeLimited = 1000007;       // an interceptor refused the attempt
constexpr int kCodeRetry = 1000008;         // an interceptor asked for another attempt

// A coded outcome: code (0 for success), message, the parsed answer (null
// unless a body was parsed) and what a parse function adds.
struct DataWrapper {
    int code = kCodeOk;
    std::string msg;
    nlohmann::json data;
    nlohmann::json raw;
    std::unordered_map<std::string, std::string> headers;
};

}  // namespace httpmgr
