/*
 * Tests the service tables: the built-in lists and their counts, and that every host is a bare
 * https origin. It also checks how isServiceOrigin sorts addresses, and that the process-wide
 * names refer to the built-in tables when no override is set. A JSON override file is applied
 * member by member through applyServiceTablesOverride: any error leaves the tables untouched. A
 * child probe process, run with the file named in the environment, must print the same tables as
 * ServiceTablesJson of the in-process result.
 */
#include "ServiceTables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "ServiceTablesJson.h"
#include "halvorin_test/ChildProcess.h"
#include "halvorin_test/TempDir.h"

namespace {

bool IsHttpsOrigin(const std::string& address) {
    const std::string scheme = "https://";
    return address.rfind(scheme, 0) == 0 && address.size() > scheme.size() &&
           address.find('/', scheme.size()) == std::string::npos && address.back() != '/';
}

TEST(ServiceTablesTest, BuiltInTablesHaveTheirShape) {
    const ServiceTables tables = builtInServiceTables();
    ASSERT_EQ(tables.dohUrlList.size(), 2u);
    for (const std::string& url : tables.dohUrlList) {
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
        // The suffix "/dns-query" is exactly 10 characters long.
        EXPECT_EQ(url.substr(url.size() - 10), "/dns-query") << url;
    }
    EXPECT_EQ(tables.cnDownloadHosts.size(), 4u);
    EXPECT_EQ(tables.globalDownloadHosts.size(), 3u);
    ASSERT_EQ(tables.cindrathDownloadHosts.size(), 3u);
    EXPECT_EQ(tables.cindrathDownloadHosts.back(), tables.globalDownloadHosts.back());

    // Indexed as [environment][region]. ServerHostList_test maps dev, uat and prod to 0, 1 and 2,
    // and cn, Global and cindrath to 0, 1 and 2, so prod has 2, 4 and 3 hosts.
    const size_t counts[3][3] = {{1, 1, 1}, {1, 1, 1}, {2, 4, 3}};
    for (size_t e = 0; e < 3; ++e) {
        for (size_t r = 0; r < 3; ++r) {
            EXPECT_EQ(tables.serverHostTable[e][r].size(), counts[e][r]) << e << "," << r;
            for (const std::string& host : tables.serverHostTable[e][r]) {
                EXPECT_TRUE(IsHttpsOrigin(host)) << host;
            }
        }
    }
    for (const auto* list :
         {&tables.cnDownloadHosts, &tables.globalDownloadHosts, &tables.cindrathDownloadHosts}) {
        for (const std::string& host : *list) {
            EXPECT_TRUE(IsHttpsOrigin(host)) << host;
        }
    }
    EXPECT_TRUE(IsHttpsOrigin(tables.cnCountryHost));
    EXPECT_TRUE(IsHttpsOrigin(tables.globalCountryHost));
    EXPECT_TRUE(IsHttpsOrigin(tables.cindrathCountryHost));
    EXPECT_EQ(countryLanguageMap.size(), 2u);
    EXPECT_EQ(countryLanguageMap.at("JP"), "ja");
    EXPECT_EQ(countryLanguageMap.at("KR"), "ko");
}

// isServiceOrigin accepts a table host in any letter case, with a port. It rejects the DNS
// resolvers, user info, look-alike suffixes, and anything beyond the bare origin.
TEST(ServiceTablesTest, ServiceOriginsAreHttpsOriginsOfTheTablesHosts) {
    const ServiceTables tables = builtInServiceTables();
    struct Row {
        const char* origin;
        bool service;
    };
    const Row rows[] = {
        {"https://api-dev.cindrath.com", true},  // an app-API host
        {"https://dl.orsand.com", true},         // a download origin
        {"https://geo.cindrath.com", true},      // a country lookup
        {"https://198.51.100.20", true},         // an address host
        {"https://API-DEV.cindrath.com:8443", true},
        {"http://api-dev.cindrath.com", false},  // no TLS
        {"https://1.1.1.1", false},              // a DNS resolver: another party's
        {"https://api-dev.cindrath.com.example", false},
        {"https://other.example", false},
        {"https://user@api-dev.cindrath.com", false},
        {"https://other.example#@api-dev.cindrath.com", false},
        {"https://api-dev.cindrath.com/", false},  // more than the origin
        {"https://api-dev.cindrath.com?x=1", false},
        {"https://api-dev.cindrath.com ", false},
        {"api-dev.cindrath.com", false},
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.origin);
        EXPECT_EQ(isServiceOrigin(tables, row.origin), row.service);
    }
}

TEST(ServiceTablesTest, ProcessTablesAreTheBuiltInOnesWithoutOverride) {
    // The test runner sets no HALVORIN_SERVICE_TABLES.
    EXPECT_TRUE(serviceTablesOverridePath().empty());
    EXPECT_EQ(dohUrlList, builtInServiceTables().dohUrlList);
    EXPECT_EQ(serverHostTable, builtInServiceTables().serverHostTable);
    // Comparing addresses shows that globalCountryHost names the member of serviceTables() itself.
    EXPECT_EQ(&globalCountryHost, &serviceTables().globalCountryHost);
}

// Only the members named in the file change. Region lists are addressed by lower-case names, so
// "prod"/"cindrath" replaces serverHostTable[2][2] and leaves [2][1] as built in. Plain http
// origins are accepted here.
TEST(ServiceTablesTest, OverrideReplacesTheTablesItNames) {
    halvorin_test::TempDir dir;
    ASSERT_TRUE(halvorin_test::WriteFile(dir / "tables.json", R"({
        "dohUrlList": ["http://127.0.0.1:1/dns-query"],
        "globalDownloadHosts": ["http://127.0.0.1:2", "http://127.0.0.1:3"],
        "serverHostTable": {"prod": {"cindrath": ["http://127.0.0.1:4"]}},
        "cindrathCountryHost": "http://127.0.0.1:5"})"));
    ServiceTables tables = builtInServiceTables();
    std::string error;
    ASSERT_TRUE(applyServiceTablesOverride((dir / "tables.json").string(), tables, error)) << error;

    const ServiceTables builtIn = builtInServiceTables();
    EXPECT_EQ(tables.dohUrlList, std::vector<std::string>{"http://127.0.0.1:1/dns-query"});
    EXPECT_EQ(tables.globalDownloadHosts,
              (std::vector<std::string>{"http://127.0.0.1:2", "http://127.0.0.1:3"}));
    EXPECT_EQ(tables.cnDownloadHosts, builtIn.cnDownloadHosts);
    EXPECT_EQ(tables.serverHostTable[2][2], std::vector<std::string>{"http://127.0.0.1:4"});
    EXPECT_EQ(tables.serverHostTable[2][1], builtIn.serverHostTable[2][1]);
    EXPECT_EQ(tables.cindrathCountryHost, "http://127.0.0.1:5");
    EXPECT_EQ(tables.cnCountryHost, builtIn.cnCountryHost);
}

// Every bad file fails and sets an error, and the tables stay built-in. The row "good member
// first" shows that a valid member seen before a bad one is not kept either.
TEST(ServiceTablesTest, BadOverrideChangesNothing) {
    struct Row {
        const char* name;
        const char* text;
    } rows[] = {
        {"not JSON", "{"},
        {"not an object", "[]"},
        {"unknown member", R"({"dohUrls": ["https://a"]})"},
        {"empty list", R"({"cnDownloadHosts": []})"},
        {"not an origin", R"({"cnDownloadHosts": ["ftp://a"]})"},
        {"host not a text", R"({"cnCountryHost": 5})"},
        {"unknown environment", R"({"serverHostTable": {"test": {"cn": ["https://a"]}}})"},
        {"unknown region", R"({"serverHostTable": {"prod": {"eu": ["https://a"]}}})"},
        {"good member first", R"({"cnCountryHost": "https://a", "cnDownloadHosts": 1})"},
    };
    halvorin_test::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(halvorin_test::WriteFile(dir / "tables.json", row.text));
        ServiceTables tables = builtInServiceTables();
        std::string error;
        EXPECT_FALSE(applyServiceTablesOverride((dir / "tables.json").string(), tables, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(tables.cnCountryHost, builtInServiceTables().cnCountryHost);
        EXPECT_EQ(tables.cnDownloadHosts, builtInServiceTables().cnDownloadHosts);
    }
    ServiceTables tables = builtInServiceTables();
    std::string error;
    // A file that does not exist also fails. Its error text is not checked.
    EXPECT_FALSE(applyServiceTablesOverride((dir / "missing.json").string(), tables, error));
}

TEST(ServiceTablesTest, EnvironmentNamesTheOverrideFile) {
    halvorin_test::TempDir dir;
    ASSERT_TRUE(halvorin_test::WriteFile(dir / "good.json",
                                         R"({"globalDownloadHosts": ["http://127.0.0.1:2"],
                              "cnCountryHost": "http://127.0.0.1:3"})"));
    ASSERT_TRUE(halvorin_test::WriteFile(dir / "bad.json", R"({"cnCountryHost": 3})"));
    // Each literal converts to a std::string, so `name + ".json"` builds a path.
    for (const std::string name : {"good", "bad"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / (name + ".json")).string();
        // A good file replaces what it names; a bad one leaves the built-in tables.
        ServiceTables expected = builtInServiceTables();
        std::string error;
        // The expected tables come from the same function in this process. The probe's output must
        // match them.
        const bool applies = applyServiceTablesOverride(path, expected, error);
        EXPECT_EQ(applies, name == "good") << error;

        // The tables are built when the program loads, so a probe process shows them.
        halvorin_test::ChildProcess::Options options;
        options.arguments = {HALVORIN_APP_PROBE, "tables"};
        // The probe reads the override file from the environment variable, with its output and
        // errors sent to files in the temporary folder.
        options.environment[kServiceTablesVariable] = path;
        options.output = dir / (name + ".out");
        options.errors = dir / (name + ".err");
        halvorin_test::ChildProcess probe(options);
        ASSERT_TRUE(probe.waitForExit(std::chrono::seconds(60)));
        const std::string errors = halvorin_test::ReadFile(options.errors);
        ASSERT_EQ(probe.exitCode(), 0) << errors;
        const auto shown = nlohmann::json::parse(halvorin_test::ReadFile(options.output));
        // The probe reports the override path only when the file applied, and otherwise an empty
        // text.
        EXPECT_EQ(shown.at("override"), applies ? path : "");
        EXPECT_EQ(shown.at("tables"), ServiceTablesJson(expected));
        // A bad override is ignored with a message on the error stream, and the probe still exits
        // with 0.
        const bool ignored =
            errors.find("halvorin: ignoring HALVORIN_SERVICE_TABLES") != std::string::npos;
        EXPECT_EQ(ignored, !applies) << errors;
    }
}

}  // namespace
