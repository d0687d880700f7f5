// CLauncherApp's start-up services: the log file, the UI language, the policy
// URL, the user's country and the desktop shortcut scan.
#include "LauncherApp.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <climits>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "ServiceTables.h"
#include "datamgr/LauncherInitMgr.h"
#include "datamgr/PlainJson.h"
#include "filelog/FileTree.h"
#include "filelog/Timber.h"
#include "pulib/NetUtil.h"
#include "pulib/SystemUtil.h"

namespace {

// The name under which the file tree is planted in the forest; planting another tree under the
// same name goes through this key too.
const char kLogTreeName[] = "file-tree";
const char kLogLevel[] = "info";
const char kLogFilePrefix[] = "nsis_";

// With two attempts of at most 3 s each, an unreachable country service holds up the start-up for
// about 6 s at worst.
constexpr int kCountryAttempts = 2;
constexpr int kCountryTimeoutSeconds = 3;
// Compared with both the HTTP status and the "code" field of the returned JSON.
constexpr int kHttpOk = 200;

// <home>/TQR/<channel name>, the per-user folder of the channel.
QString UserRootFolder() {
    // cleanPath drops the trailing slash, so an empty channel name gives "<home>/TQR" and not
    // "<home>/TQR/".
    const QString channel = QString::fromStdString(CLauncherInitMgr::getInstance().channel_name);
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/TQR/") + channel);
}

bool HasTranslation(const QString& lang) {
    // Looks in the compiled-in Qt resources only: "de" is tested as ":/resource/de.qm".
    return QFile::exists(QStringLiteral(":/resource/") + lang + QStringLiteral(".qm"));
}

// The text matched literally inside an ECMAScript pattern: "a.b (c)" => "a\.b \(c\)".
std::wstring EscapePattern(const std::wstring& text) {
    // Each character is looked up on its own, so the order of this list does not matter.
    static const std::wstring kSpecial = L"\\^$.|?*+()[]{}/";
    std::wstring escaped;
    for (wchar_t c : text) {
        if (kSpecial.find(c) != std::wstring::npos) {
            escaped += L'\\';
        }
        escaped += c;
    }
    return escaped;
}

// A digit group as a signed 32-bit value: "12" => 12; false when it does not fit.
bool ReadShortcutNumber(const std::wstring& digits, int32_t& value) {
    // Accumulating in 64 bits and checking after every digit catches the overflow before it could
    // wrap: "2147483648" fails on its last digit, and "007" reads as 7.
    int64_t number = 0;
    for (wchar_t c : digits) {
        number = number * 10 + (c - L'0');
        if (number > INT32_MAX) {
            return false;
        }
    }
    value = static_cast<int32_t>(number);
    return true;
}

}  // namespace

void CLauncherApp::initLog() {
    auto tree = std::make_shared<timber::FileTree>();
    const QString root = UserRootFolder();
    const QString logDir = root + QStringLiteral("/log");
    // The folder, with any missing parents such as <home>/TQR, exists before the tree is pointed
    // at it.
    if (!QDir(logDir).exists()) {
        QDir().mkpath(logDir);
    }
    tree->setLogLevel(kLogLevel);
    // The file tree takes the folder with its separator at the end.
    const QString folder =
        QDir::toNativeSeparators(QDir(logDir).absolutePath()) + QDir::separator();
    tree->setLogDirPath(folder.toStdString(), kLogFilePrefix);
    timber::Forest::instance().plant(kLogTreeName, tree);

    // dataDir is only named here; this method does not create that folder.
    auto options = getOptions();
    options->rootDir = QDir(root).absolutePath();
    options->dataDir = root + QStringLiteral("/data");
}

void CLauncherApp::initLanguage() {
    const auto& initMgr = CLauncherInitMgr::getInstance();
    // The init file's "local" is the fallback that stays when neither the registry nor the system
    // language is taken.
    QString lang = QString::fromStdString(initMgr.local);

    bool chosen = false;
    const QString registryLang = registryLanguage();
    if (!registryLang.isEmpty()) {
        // A registry language without a translation is logged and skipped, and the system language
        // is tried next.
        if (HasTranslation(registryLang)) {
            lang = registryLang;
            chosen = true;
        } else {
            TIMBER_LOG(timber::Warn, "registry lang[%s] has no translation; ignored",
                       registryLang.toUtf8().constData());
        }
    }

    std::wstring code;
    if (!chosen && PULIB::GetSystemLanguage(code) && !code.empty()) {
        const QString systemLang = QString::fromStdWString(code);
        const std::string systemKey = systemLang.toStdString();
        // With an empty list, the test is whether a translation exists; with a non-empty list, the
        // test is whether the list has the key, and no translation is checked. For example, with
        // keys {"en","ja"}, a system language of "ja" is taken and "fr" keeps "local".
        if (initMgr.language_list.empty() && HasTranslation(systemLang)) {
            lang = systemLang;
        } else {
            for (const auto& entry : initMgr.language_list) {
                // Exact, case-sensitive comparison with the list's keys.
                if (entry.first == systemKey) {
                    lang = systemLang;
                    break;
                }
            }
        }
    }

    getOptions()->lang = lang;
    TIMBER_LOG(timber::Info, "locale lang: %s.", lang.toUtf8().constData());
}

void CLauncherApp::initPolicyConfig() {
    const auto& initMgr = CLauncherInitMgr::getInstance();
    auto options = getOptions();
    // An unknown region leaves downloadHosts as it was, so hosts that were set earlier are still
    // used below.
    if (initMgr.region == "cn") {
        options->downloadHosts = cnDownloadHosts;
    } else if (initMgr.region == "global") {
        options->downloadHosts = globalDownloadHosts;
    } else if (initMgr.region == "cindrath") {
        options->downloadHosts = cindrathDownloadHosts;
    }
    if (options->downloadHosts.empty()) {
        TIMBER_LOG(timber::Error, "no download host for region[%s]; no dynamic policy url",
                   initMgr.region.c_str());
        return;
    }

    QString envPath = QStringLiteral("p");
    if (initMgr.env == "uat") {
        envPath = QStringLiteral("d/uat");
    } else if (initMgr.env == "dev") {
        envPath = QStringLiteral("d");
    }
    options->policyUrl = QStringLiteral("%1/%2/zerud/platform/launcher/dynamic/%3/")
                             .arg(QString::fromStdString(options->downloadHosts.front()), envPath,
                                  QString::fromStdString(initMgr.channel_name));
    TIMBER_LOG(timber::Info, "dynamic policy url: %s",
               PULIB::UrlWithoutUserInfo(options->policyUrl.toStdString()).c_str());
}

void CLauncherApp::initCountryCode() {
    auto& initMgr = CLauncherInitMgr::getInstance();
    // Every region other than "global" and "cindrath", "cn" and unknown ones included, asks the cn
    // host.
    const std::string& host = initMgr.region == "global"     ? globalCountryHost
                              : initMgr.region == "cindrath" ? cindrathCountryHost
                                                             : cnCountryHost;
    const std::string url = host + "/api/user_country";
    // A failed attempt moves straight on to the next one with no pause; when both fail,
    // country_code keeps its previous value.
    for (int attempt = 1; attempt <= kCountryAttempts; ++attempt) {
        const restclient::Response response = PULIB::HttpGet(url, kCountryTimeoutSeconds);
        if (response.code != kHttpOk) {
            TIMBER_LOG(timber::Error,
                       "user country config response failed.policy_url: %s, code: %d, "
                       "retry_count: %d. ",
                       PULIB::UrlWithoutUserInfo(url).c_str(), response.code, attempt);
            continue;
        }
        // Without exceptions, a malformed body comes back as a discarded value, and a body of
        // "null" parses as null; both count as a failed attempt.
        const nlohmann::json document = nlohmann::json::parse(response.body, nullptr, false);
        if (document.is_null() || document.is_discarded()) {
            TIMBER_LOG(timber::Error, "user country config is null.");
            continue;
        }
        // "code" is read before the object check: a missing key, a document that is not an object,
        // or a country_code that is not a string throws here and fails only this attempt.
        try {
            // A code beyond int fails the attempt, as one of another type does.
            int code = 0;
            std::string error;
            if (!jsonToInt(document.at("code"), code, error)) {
                TIMBER_LOG(timber::Error, "get user country failed.error: %s", error.c_str());
                continue;
            }
            if (code != kHttpOk) {
                TIMBER_LOG(timber::Error, "user country config response failed.code: %d", code);
                continue;
            }
            if (!document.is_object() || !document.contains("data")) {
                TIMBER_LOG(timber::Error, "user country config response failed.data is null.");
                continue;
            }
            const nlohmann::json& data = document.at("data");
            if (!data.is_object() || !data.contains("country_code")) {
                TIMBER_LOG(timber::Error,
                           "user country config response failed.country_code is null.");
                continue;
            }
            std::string country = data.at("country_code").get<std::string>();
            // Only ASCII letters change: "jp" becomes "JP", and any other byte stays as it is.
            for (char& c : country) {
                if (c >= 'a' && c <= 'z') {
                    c = static_cast<char>(c - 'a' + 'A');
                }
            }
            // An empty country still ends the loop: the answer is accepted, is not retried, and
            // leaves the previous code in place.
            if (!country.empty()) {
                initMgr.country_code = country;
            }
            return;
        } catch (const std::exception& e) {
            TIMBER_LOG(timber::Error, "get user country failed.error: %s", e.what());
        }
    }
}

int32_t CLauncherApp::findLinkIndex(const std::wstring& name) {
    const QString folder = commonDesktopFolder();
    if (folder.isEmpty()) {
        return -1;
    }
    // "Game" matches "Game", "Game (2)" and "Game(2)".
    std::wregex pattern;
    try {
        // The match has to cover the whole stem and is case-sensitive: "Game (3)" gives 3, "Game"
        // and "Game " give 0, and "game" and "Game Copy" do not match.
        pattern.assign(EscapePattern(name) + L"\\s*(\\((\\d+)\\))?", std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        TIMBER_LOG(timber::Error, "shortcut pattern failed: %s", e.what());
        return -1;
    }
    const QString extension = QStringLiteral(".lnk");
    int32_t highest = -1;
    // Hidden and system shortcuts count too; the listing order does not matter, because only the
    // maximum is kept.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        // The suffix test is case-sensitive, so "Game.LNK" is skipped.
        if (!entry.endsWith(extension, Qt::CaseSensitive)) {
            continue;
        }
        const std::wstring stem = entry.left(entry.size() - extension.size()).toStdWString();
        std::wsmatch match;
        if (!std::regex_match(stem, match, pattern)) {
            continue;
        }
        int32_t count = 0;
        // A shortcut whose number overflows is skipped entirely rather than counted as 0.
        if (match[2].matched && !ReadShortcutNumber(match[2].str(), count)) {
            continue;  // a number beyond 32 bits names no shortcut of ours
        }
        if (count > highest) {
            highest = count;
        }
    }
    return highest;
}
