// The deployment settings of this installer build.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "pulib/EncryptedFile.h"
#include "pulib/SingleSingleton.h"

// The values of the initialisation file, the enciphered JSON document that
// the build embeds as ":/resource/init.dat": channel, environment, region,
// product name, default UI language, agreement pages and offered languages.
// Also holds the user's country code, fetched when the install window starts,
// and builds the agreement addresses for the user's locale.
//
// Filled on the GUI thread during start-up (init), and the country code when
// the install window starts; afterwards read from any thread without a lock
// and never written. Lives until process exit.
class CLauncherInitMgr : public PULIB::CSingleSingleton<CLauncherInitMgr>,
                         public PULIB::IEncryptedFile {
    friend class PULIB::CSingleSingleton<CLauncherInitMgr>;

public:
    // The readable source of the file beside the build tree; nothing reads
    // or writes it at run time.
    std::wstring GetFilePath() override;

    // Reads, deciphers and parses ":/resource/init.dat" (the embedded
    // resource must be registered). False when it is missing, cannot be
    // deciphered, is not JSON, or names no channel of its own (a missing or
    // empty "channel_name", or one that is no plain folder name such as "..",
    // "a/b" or "a\\b", logged; see PULIB::IsPlainName): every per-installation
    // folder, key and file is the channel's. The fields keep what they held or
    // what was parsed.
    [[nodiscard]] bool init();

    // Takes the members of the JSON text: each of "channel_name", "env",
    // "region", "app_name", "local", "user_agreement", "privacy_agreement"
    // that is a string, then the language list. A member of another type is
    // logged and ignored. False (logged "init.dat data is null.") only when
    // the text is not JSON.
    [[nodiscard]] bool parse(const std::string& text);

    // Appends the members of every object of the document's "language_list"
    // array, in array order and, within an object, in key order. A list that
    // is missing, not an array of objects of strings is logged
    // ("language_list is invalid.") and leaves the list as it was.
    void parseLanguageList(const nlohmann::json& document);

    // The terms-of-service and privacy addresses for the user's locale:
    //   region "cn" or no country code     => the configured address
    //   region "cindrath", country "TW"    => the market's own page
    //   country "KR", "https://a/tos"      => "https://a/tos?locale=ko"
    //   country "US", "https://a/tos?x=1"  => "https://a/tos?x=1&locale=en"
    [[nodiscard]] std::string getUserAgreementUrl() const;
    [[nodiscard]] std::string getPrivacyAgreementUrl() const;

    // Back to the values before init.
    void resetForTesting();

    std::string channel_name;
    std::string env = kDefaultEnv;
    std::string region = kDefaultRegion;
    std::string local;
    std::string user_agreement;
    std::string privacy_agreement;
    std::string country_code;  // upper case; empty until the lookup succeeds
    std::vector<std::pair<std::string, std::string>> language_list;
    std::string app_name;

private:
    static constexpr char kDefaultEnv[] = "prod";
    static constexpr char kDefaultRegion[] = "cindrath";

    CLauncherInitMgr() = default;
    ~CLauncherInitMgr() = default;

    [[nodiscard]] std::string agreementUrl(const std::string& configured,
                                           const char* taiwanPage) const;
};
