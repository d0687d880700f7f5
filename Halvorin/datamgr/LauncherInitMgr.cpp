/*
 * Loads the build's embedded initialisation resource, deciphers it through the enciphered-file
 * base and fills the singleton's public fields from its JSON. parse copies the string members
 * through a table that maps each key to its field, then parseLanguageList appends the language
 * pairs. init only succeeds when the result names a usable channel. The agreement getters combine
 * region, country_code and countryLanguageMap to return the configured address, a fixed Taiwan
 * page, or the address with a locale parameter.
 */
#include "datamgr/LauncherInitMgr.h"

#include <QByteArray>
#include <QFile>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "ServiceTables.h"
#include "filelog/FunctionTracer.h"
#include "filelog/Timber.h"
#include "pulib/ByteBuffer.h"
#include "pulib/FileUtil.h"
#include "pulib/StringUtil.h"
#include "pulib/SystemUtil.h"

namespace {

constexpr char kInitFileResource[] = ":/resource/init.dat";

}  // namespace

std::wstring CLauncherInitMgr::GetFilePath() {
    const std::filesystem::path folder(PULIB::GetCurrentModuleDir());
    return (folder / ".." / ".." / "Halvorin" / "resource" / "init.json").wstring();
}

bool CLauncherInitMgr::init() {
    QFile file(kInitFileResource);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray image = file.readAll();
    std::string text;
    PULIB::CByteBuffer plain;
    // The size is checked first, so the uint32_t cast only sees sizes within kMaxImageSize.
    if (static_cast<quint64>(image.size()) <= kMaxImageSize &&
        DecryptBuffer(image.constData(), static_cast<uint32_t>(image.size()), plain)) {
        const auto* bytes = reinterpret_cast<const char*>(plain.data());
        // strnlen stops at the first zero byte and never reads past plain.size(), so any zero
        // bytes after the text are dropped.
        text.assign(bytes, strnlen(bytes, plain.size()));
    }
    // An image that is too large or cannot be deciphered leaves text empty, and init fails here
    // just as it does for bad JSON.
    if (text.empty() || !parse(text)) {
        return false;
    }
    if (channel_name.empty()) {
        // Without it the per-user folder would be the one that every channel
        // shares.
        TIMBER_LOG(timber::Error, "init.dat channel_name is empty.");
        return false;
    }
    if (!PULIB::IsPlainName(PULIB::Utf8ToWString(channel_name))) {
        // It names the per-user folder "<home>/TQR/<channel>", which the
        // uninstaller empties: "..", "." or "a/b" would name another.
        TIMBER_LOG(timber::Error, "init.dat channel_name is no plain folder name: %s",
                   channel_name.c_str());
        return false;
    }
    return true;
}

bool CLauncherInitMgr::parse(const std::string& text) {
    timber::FunctionTracer tracer(__FILE__, TIMBER_FUNCTION, __LINE__);
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    // With exceptions turned off, bad JSON comes back as a discarded value instead of throwing. A
    // document that is only null is rejected as well.
    if (document.is_discarded() || document.is_null()) {
        TIMBER_LOG(timber::Error, "init.dat data is null.");
        return false;
    }
    // Each key is paired with the field it fills, so adding a member needs only one more table
    // entry.
    struct Member {
        const char* key;
        std::string* field;
    };
    const Member members[] = {
        {"channel_name", &channel_name},
        {"env", &env},
        {"region", &region},
        {"app_name", &app_name},
        {"local", &local},
        {"user_agreement", &user_agreement},
        {"privacy_agreement", &privacy_agreement},
    };
    // A document that is an array or a scalar is still accepted but fills no fields, and
    // parseLanguageList then logs the list as invalid.
    if (document.is_object()) {
        for (const Member& member : members) {
            const auto found = document.find(member.key);
            if (found == document.end()) {
                continue;
            }
            if (!found->is_string()) {
                TIMBER_LOG(timber::Error, "init.dat %s is not a string.", member.key);
                continue;
            }
            *member.field = found->get<std::string>();
        }
    }
    parseLanguageList(document);
    return true;
}

void CLauncherInitMgr::parseLanguageList(const nlohmann::json& document) {
    // The whole list is checked before anything is appended, so one bad element leaves
    // language_list untouched rather than half filled.
    const auto isValid = [&document] {
        if (!document.is_object() || !document.contains("language_list") ||
            !document["language_list"].is_array()) {
            return false;
        }
        for (const nlohmann::json& element : document["language_list"]) {
            if (!element.is_object()) {
                return false;
            }
            for (const nlohmann::json& value : element) {
                if (!value.is_string()) {
                    return false;
                }
            }
        }
        return true;
    };
    if (!isValid()) {
        TIMBER_LOG(timber::Error, "language_list is invalid.");
        return;
    }
    for (const nlohmann::json& element : document["language_list"]) {
        // items() of an object runs in key order, so {"zh":"Z","en":"E"} appends ("en","E") before
        // ("zh","Z").
        for (const auto& [key, value] : element.items()) {
            language_list.emplace_back(key, value.get<std::string>());
        }
    }
}

void CLauncherInitMgr::resetForTesting() {
    channel_name.clear();
    // env and region go back to their non-empty defaults, matching the member initializers.
    env = kDefaultEnv;
    region = kDefaultRegion;
    local.clear();
    user_agreement.clear();
    privacy_agreement.clear();
    country_code.clear();
    language_list.clear();
    app_name.clear();
}

std::string CLauncherInitMgr::getUserAgreementUrl() const {
    return agreementUrl(user_agreement, kTaiwanUserAgreementUrl);
}

std::string CLauncherInitMgr::getPrivacyAgreementUrl() const {
    return agreementUrl(privacy_agreement, kTaiwanPrivacyAgreementUrl);
}

std::string CLauncherInitMgr::agreementUrl(const std::string& configured,
                                           const char* taiwanPage) const {
    // Region "cn", or a country code that has not been fetched yet, returns the configured address
    // unchanged.
    if (region == "cn" || country_code.empty()) {
        return configured;
    }
    if (region == "cindrath" && country_code == "TW") {
        return taiwanPage;
    }
    const auto language = countryLanguageMap.find(country_code);
    // A country code missing from countryLanguageMap falls back to "en".
    const std::string locale = language != countryLanguageMap.end() ? language->second : "en";
    // An address that already has a query gets "&", otherwise "?". An empty configured address
    // therefore yields "?locale=en" for an unlisted country.
    const char* separator = configured.find('?') != std::string::npos ? "&" : "?";
    return configured + separator + "locale=" + locale;
}
