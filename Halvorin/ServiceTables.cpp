/*
 * Builds the process's service tables once: builtInServiceTables supplies the compiled-in values,
 * and the single ProcessTables lays the file named by HALVORIN_SERVICE_TABLES over them through
 * applyServiceTablesOverride. applyOverride sends each member of the parsed JSON to its list, host
 * or server-table reader, and any failure drops the whole file. The namespace-scope references
 * bind to that one instance, and isServiceOrigin checks a candidate origin against every host held
 * in the tables.
 */
#include "ServiceTables.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using json = nlohmann::json;

// The override's region names in the order of kServerRegionCodes, so a name's index is its code's
// column: "global" is column 1, code 2.
constexpr std::array<const char*, 3> kRegionNames = {"cn", "global", "cindrath"};

bool isOrigin(const json& value) {
    if (!value.is_string()) {
        return false;
    }
    const std::string& text = value.get_ref<const std::string&>();
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

// A non-empty array of origins.
bool readHostList(const json& value, std::vector<std::string>& hosts) {
    if (!value.is_array() || value.empty()) {
        return false;
    }
    // The list is built aside and moved in only when every entry passes, so a rejected list leaves
    // its target as it was.
    std::vector<std::string> result;
    for (const json& entry : value) {
        if (!isOrigin(entry)) {
            return false;
        }
        result.push_back(entry.get<std::string>());
    }
    hosts = std::move(result);
    return true;
}

bool readServerHostTable(const json& value, ServerHostTable& table, std::string& error) {
    if (!value.is_object()) {
        error = "serverHostTable is not an object";
        return false;
    }
    // Each environment and region that the file names replaces only its own cell; cells it does
    // not name keep their current hosts.
    for (const auto& [environment, regions] : value.items()) {
        size_t e = 0;
        while (e < kServerEnvironments.size() && environment != kServerEnvironments[e]) {
            ++e;
        }
        if (e == kServerEnvironments.size() || !regions.is_object()) {
            error = "serverHostTable has no environment " + environment;
            return false;
        }
        for (const auto& [region, hosts] : regions.items()) {
            size_t r = 0;
            while (r < kRegionNames.size() && region != kRegionNames[r]) {
                ++r;
            }
            // A region is found by its name, not by its code: {"prod": {"cn": [...]}} fills
            // table[2][0].
            if (r == kRegionNames.size() || !readHostList(hosts, table[e][r])) {
                error = "serverHostTable." + environment + "." + region + " is not a host list";
                return false;
            }
        }
    }
    return true;
}

bool applyOverride(const json& document, ServiceTables& tables, std::string& error) {
    if (!document.is_object()) {
        error = "not a JSON object";
        return false;
    }
    struct ListMember {
        const char* name;
        std::vector<std::string>* list;
    };
    const ListMember lists[] = {
        {"dohUrlList", &tables.dohUrlList},
        {"cnDownloadHosts", &tables.cnDownloadHosts},
        {"globalDownloadHosts", &tables.globalDownloadHosts},
        {"cindrathDownloadHosts", &tables.cindrathDownloadHosts},
    };
    struct HostMember {
        const char* name;
        std::string* host;
    };
    const HostMember hosts[] = {
        {"cnCountryHost", &tables.cnCountryHost},
        {"globalCountryHost", &tables.globalCountryHost},
        {"cindrathCountryHost", &tables.cindrathCountryHost},
    };
    // Every member must be known and valid; the first that is not ends the pass, possibly after
    // earlier members were already written, which is why the caller works on a copy.
    for (const auto& [name, value] : document.items()) {
        bool known = false;
        bool valid = false;
        // A name matches at most one entry of lists or hosts; known marks the match and valid
        // keeps that reader's result.
        for (const ListMember& member : lists) {
            if (name == member.name) {
                known = true;
                valid = readHostList(value, *member.list);
            }
        }
        for (const HostMember& member : hosts) {
            if (name == member.name) {
                known = true;
                valid = isOrigin(value);
                if (valid) {
                    *member.host = value.get<std::string>();
                }
            }
        }
        if (name == "serverHostTable") {
            known = true;
            // readServerHostTable sets its own, more precise error, so returning here keeps the
            // generic message below from replacing it.
            valid = readServerHostTable(value, tables.serverHostTable, error);
            if (!valid) {
                return false;
            }
        }
        if (!known) {
            error = "unknown member " + name;
            return false;
        }
        if (!valid) {
            error = name + " is not an origin or a non-empty list of origins";
            return false;
        }
    }
    return true;
}

struct ProcessTables {
    ServiceTables tables = builtInServiceTables();
    std::string overridePath;

    ProcessTables() {
        const QString path = qEnvironmentVariable(kServiceTablesVariable);
        if (path.isEmpty()) {
            return;
        }
        std::string error;
        // On failure the override leaves tables untouched, so the process keeps the built-in
        // values and overridePath stays empty.
        if (!applyServiceTablesOverride(path.toStdString(), tables, error)) {
            // Nothing logs this early; the override is for tests and demos,
            // whose runner sees stderr.
            std::fprintf(stderr, "halvorin: ignoring %s=%s: %s\n", kServiceTablesVariable,
                         path.toLocal8Bit().constData(), error.c_str());
            return;
        }
        overridePath = path.toStdString();
    }
};

const ProcessTables& processTables() {
    // A function-local static: built once, on the first call, with initialisation that C++ makes
    // thread-safe, and it lives until exit, which keeps the references below valid.
    static const ProcessTables instance;
    return instance;
}

}  // namespace

ServiceTables builtInServiceTables() {
    ServiceTables tables;
    tables.dohUrlList = {"https://1.1.1.1/dns-query", "https://9.9.9.9/dns-query"};
    tables.cnDownloadHosts = {"https://dl.orsand.com", "https://dl-cdn1.orsand.com",
                              "https://dl-cdn2.orsand.com", "https://203.0.113.10"};
    tables.globalDownloadHosts = {"https://gdl.orsand.com", "https://gdl-cdn.orsand.com",
                                  "https://198.51.100.20"};
    tables.cindrathDownloadHosts = {"https://dl.cindrath.com", "https://dl-cdn.cindrath.com",
                                    "https://198.51.100.20"};
    tables.serverHostTable = {{
        // dev: China, global, cindrath
        {{{"https://api-dev-cn.orsand.com"},
          {"https://api-dev-gl.orsand.com"},
          {"https://api-dev.cindrath.com"}}},
        // uat
        {{{"https://api-uat-cn.orsand.com"},
          {"https://api-uat-gl.orsand.com"},
          {"https://api-uat.cindrath.com"}}},
        // prod
        {{{"https://api-cn.orsand.com", "https://api-cn2.orsand.com"},
          {"https://api.orsand.com", "https://api2.orsand.com", "https://api3.orsand.com",
           "https://api4.orsand.com"},
          {"https://api.cindrath.com", "https://api2.cindrath.com", "https://api3.cindrath.com"}}},
    }};
    tables.cnCountryHost = "https://geo-cn.orsand.com";
    tables.globalCountryHost = "https://geo.orsand.com";
    tables.cindrathCountryHost = "https://geo.cindrath.com";
    return tables;
}

bool applyServiceTablesOverride(const std::string& path, ServiceTables& tables,
                                std::string& error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString().toStdString();
        return false;
    }
    const QByteArray text = file.readAll();
    // With exceptions off, nlohmann::json returns a discarded value instead of throwing on bad
    // input; no parser callback is given.
    const json document = json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (document.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    // Working on a copy keeps the promise that tables is unchanged when any member fails.
    ServiceTables result = tables;
    if (!applyOverride(document, result, error)) {
        return false;
    }
    tables = std::move(result);
    return true;
}

bool isServiceOrigin(const ServiceTables& tables, const std::string& origin) {
    const QString text = QString::fromStdString(origin);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return false;
    }
    // The text goes into the request as it stands: it must be what was read.
    if (url.toString(QUrl::FullyEncoded).compare(text, Qt::CaseInsensitive) != 0) {
        return false;
    }
    // Every host of the tables is gathered except the DNS resolvers; duplicates do no harm, since
    // the first match returns.
    std::vector<std::string> services = tables.cnDownloadHosts;
    services.insert(services.end(), tables.globalDownloadHosts.begin(),
                    tables.globalDownloadHosts.end());
    services.insert(services.end(), tables.cindrathDownloadHosts.begin(),
                    tables.cindrathDownloadHosts.end());
    for (const auto& regions : tables.serverHostTable) {
        for (const std::vector<std::string>& hosts : regions) {
            services.insert(services.end(), hosts.begin(), hosts.end());
        }
    }
    services.insert(services.end(),
                    {tables.cnCountryHost, tables.globalCountryHost, tables.cindrathCountryHost});
    for (const std::string& service : services) {
        const QString host = QUrl(QString::fromStdString(service)).host();
        if (!host.isEmpty() && host.compare(url.host(), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

const ServiceTables& serviceTables() { return processTables().tables; }

const std::string& serviceTablesOverridePath() { return processTables().overridePath; }

// Binding these references at namespace scope calls serviceTables() during this unit's dynamic
// initialisation, so the tables are built at library load at the latest.
const std::vector<std::string>& dohUrlList = serviceTables().dohUrlList;
const std::vector<std::string>& cnDownloadHosts = serviceTables().cnDownloadHosts;
const std::vector<std::string>& globalDownloadHosts = serviceTables().globalDownloadHosts;
const std::vector<std::string>& cindrathDownloadHosts = serviceTables().cindrathDownloadHosts;
const ServerHostTable& serverHostTable = serviceTables().serverHostTable;
const std::string& cnCountryHost = serviceTables().cnCountryHost;
const std::string& globalCountryHost = serviceTables().globalCountryHost;
const std::string& cindrathCountryHost = serviceTables().cindrathCountryHost;

const std::map<std::string, std::string> countryLanguageMap = {{"JP", "ja"}, {"KR", "ko"}};

const char kTaiwanUserAgreementUrl[] = "https://www.cindrath.tw/terms-of-service";
const char kTaiwanPrivacyAgreementUrl[] = "https://www.cindrath.tw/privacy-policy";
