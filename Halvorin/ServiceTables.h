// The installer's compiled-in service tables: DNS-over-HTTPS resolvers,
// download origins per region, app-API hosts per environment and region, the
// country-lookup hosts and the country-to-language map.
//
// The tables are built once, when the library loads, and never change. The
// built-in addresses are the deployment's; a file named by the environment
// variable HALVORIN_SERVICE_TABLES (read once, at that moment) may replace
// any of them, so that a test or a demo can point the installer at its own
// servers:
//
//   {"dohUrlList": ["http://127.0.0.1:8053/dns-query"],
//    "globalDownloadHosts": ["http://127.0.0.1:8080"],
//    "serverHostTable": {"prod": {"global": ["http://127.0.0.1:8081"]}},
//    "globalCountryHost": "http://127.0.0.1:8082"}
//
// Every member is optional; each one given replaces that table (for
// "serverHostTable": that cell). Addresses are origins ("http://" or
// "https://" and a host, no trailing slash). A file that cannot be read or
// does not have this shape is ignored as a whole, with a line on stderr.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

// The environment variable that names the override file.
inline constexpr char kServiceTablesVariable[] = "HALVORIN_SERVICE_TABLES";

// The app-API hosts: [environment][region][i]. Environments in the order of
// kServerEnvironments, regions in the order of kServerRegionCodes.
using ServerHostTable = std::array<std::array<std::vector<std::string>, 3>, 3>;

inline constexpr std::array<const char*, 3> kServerEnvironments = {"dev", "uat", "prod"};
inline constexpr std::array<int, 3> kServerRegionCodes = {1, 2, 3};  // China, global, cindrath

struct ServiceTables {
    std::vector<std::string> dohUrlList;
    std::vector<std::string> cnDownloadHosts;
    std::vector<std::string> globalDownloadHosts;
    std::vector<std::string> cindrathDownloadHosts;
    ServerHostTable serverHostTable;
    std::string cnCountryHost;
    std::string globalCountryHost;
    std::string cindrathCountryHost;
};

// The tables as compiled in.
[[nodiscard]] ServiceTables builtInServiceTables();

// Puts the members of the override file at `path` into `tables`. False, with
// `tables` unchanged and `error` saying why, when the file cannot be read or
// has a member of the wrong shape.
[[nodiscard]] bool applyServiceTablesOverride(const std::string& path, ServiceTables& tables,
                                              std::string& error);

// The tables of this process: built in, then overridden by the file that
// HALVORIN_SERVICE_TABLES names. Built on first use (at load at the latest).
[[nodiscard]] const ServiceTables& serviceTables();

// Whether `origin` is exactly an https origin ("https://<host>[:<port>]",
// nothing after it) whose host is the host of a service of `tables`: a
// download origin, an app-API host or a country-lookup host (the DNS
// resolvers are other parties' services and do not count). Hosts compare
// without regard to case; the port may differ.
//   "https://api-dev.cindrath.com", "https://API.cindrath.com:8443" => true
//   "http://api.cindrath.com", "https://api.cindrath.com/x",
//   "https://x@api.cindrath.com", "https://other.example"           => false
[[nodiscard]] bool isServiceOrigin(const ServiceTables& tables, const std::string& origin);

// The override file in use (UTF-8), or empty when the built-in tables are.
[[nodiscard]] const std::string& serviceTablesOverridePath();

// The tables under their own names; valid from library load to process exit.
extern const std::vector<std::string>& dohUrlList;
extern const std::vector<std::string>& cnDownloadHosts;
extern const std::vector<std::string>& globalDownloadHosts;
extern const std::vector<std::string>& cindrathDownloadHosts;
extern const ServerHostTable& serverHostTable;
extern const std::string& cnCountryHost;
extern const std::string& globalCountryHost;
extern const std::string& cindrathCountryHost;

// Locale of the agreement pages by country code: "JP" => "ja", "KR" => "ko";
// every other country reads them in "en".
extern const std::map<std::string, std::string> countryLanguageMap;

// The terms-of-service and privacy pages for the cindrath region's users in
// Taiwan, who have pages of their own.
extern const char kTaiwanUserAgreementUrl[];
extern const char kTaiwanPrivacyAgreementUrl[];
