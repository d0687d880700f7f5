// The paths of the platform service's SDK API.
#pragma once

#include <string>

namespace tqo {

// The 33 API paths with their defaults. The log-service reporting reads only
// slsToken (the credential request); the others are the rest of the
// service's SDK API. Movable; moving leaves the source's texts empty.
struct ApiPathTable {
    // Each default begins with "/" and names no host or query, so it is relative to whatever base
    // URL it is combined with.
    std::string sendCodeLogin = "/api/sdk/send_code/login";
    // The /v2 paths are separate fields from their first-version counterparts, such as login and
    // loginV2, so each can be pointed elsewhere on its own.
    std::string loginV2 = "/v2/api/sdk/login";
    std::string verifySession = "/api/sdk/verify_session";
    std::string accountBind = "/api/sdk/account/bind";
    std::string accountBindV2 = "/v2/api/sdk/account/account_bind";
    std::string version = "/api/sdk/version";
    // Same default as version, but a separate field, so changing one leaves the other as it is.
    std::string versionAgain = "/api/sdk/version";
    std::string privacy = "/api/sdk/common/privacy";
    std::string updateRealNameInfo = "/api/sdk/account/update_rn_info";
    std::string heartBeat = "/api/sdk/account/heart_beat";
    std::string heartBeatV2 = "/v2/api/sdk/account/heart_beat";
    std::string checkChargeLimit = "/api/sdk/account/check_charge_limit";
    std::string payWebView = "/api/sdk/pay/pc_webview";
    std::string adjust = "/v1/adjust";
    // Same default as sendCodeLogin, but a separate field that changes independently.
    std::string sendCodeLoginAgain = "/api/sdk/send_code/login";
    std::string login = "/api/sdk/login";
    std::string loginUrl = "/api/sdk/account/login_url";
    // Same default as verifySession, but a separate field.
    std::string verifySessionAgain = "/api/sdk/verify_session";
    std::string slsToken = "/api/sdk/sls/token";
    std::string reportPoint = "/api/sdk/common/report_point";
    std::string loginStatus = "/api/sdk/account/login_status";
    // Same default as loginStatus, but a separate field.
    std::string loginStatusAgain = "/api/sdk/account/login_status";
    std::string priceLadder = "/api/sdk/pay/price_ladder";
    std::string accountSendCode = "/v2/api/sdk/orsand_account/send_code";
    std::string codeResetPass = "/v2/api/sdk/orsand_account/code_reset_pass";
    std::string resetPassByPass = "/v2/api/sdk/orsand_account/reset_pass_by_pass";
    std::string resetPassByCode = "/v2/api/sdk/orsand_account/reset_pass_by_code";
    std::string checkAccount = "/v2/api/sdk/orsand_account/check_account";
    std::string verifyCode = "/v2/api/sdk/orsand_account/verify_code";
    std::string queryDevice = "/v2/api/sdk/account/query_device";
    std::string resetDevice = "/v2/api/sdk/device/reset";
    // These two defaults lie under /api/park rather than /api/sdk.
    std::string nintendoPurchase = "/api/park/sdk/pay/order/nintendo_purchase";
    std::string nintendoTransactions = "/api/park/sdk/pay/order/get_nintendo_transactions";
};

}  // namespace tqo
