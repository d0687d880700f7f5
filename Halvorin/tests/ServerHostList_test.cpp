/*
 * Checks that the server host list loads the hosts chosen by the init manager's env and region
 * from serverHostTable. Environment names such as "PROD" and "prod" both work there, and an
 * unknown region under dev still yields serverHostTable[0][0]. findServerHosts takes exact
 * environment names and numeric region codes; on a miss it leaves its output list unchanged and
 * returns that list's size. The shared init manager is reset after each test, so the env and
 * region set here do not leak.
 */
#include "ServerHostList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServiceTables.h"
#include "datamgr/LauncherInitMgr.h"

namespace {

using Hosts = std::vector<std::string>;

class ServerHostListTest : public ::testing::Test {
protected:
    void TearDown() override { CLauncherInitMgr::getInstance().resetForTesting(); }
};

TEST_F(ServerHostListTest, LoadsTheHostsOfEnvironmentAndRegion) {
    struct Row {
        const char* env;
        const char* region;
        Hosts expected;
    } rows[] = {
        {"PROD", "Global", serverHostTable[2][1]}, {"prod", "cindrath", serverHostTable[2][2]},
        {"uat", "cn", serverHostTable[1][0]},      {"dev", "CN", serverHostTable[0][0]},
        {"dev", "mars", serverHostTable[0][0]},
    };
    CLauncherInitMgr& init = CLauncherInitMgr::getInstance();
    for (const Row& row : rows) {
        // The trace names the env and region, so a failing row can be told apart.
        SCOPED_TRACE(std::string(row.env) + " " + row.region);
        init.env = row.env;
        init.region = row.region;
        EXPECT_TRUE(CServerHostList::instance().load());
        EXPECT_EQ(CServerHostList::instance().hosts(), row.expected);
    }
    // Ties the prod/Global row to the count of 4 that findServerHosts returns for ("prod", 2).
    EXPECT_EQ(serverHostTable[2][1].size(), 4u);

    // An unknown environment leaves the list as it was.
    init.env = "test";
    EXPECT_TRUE(CServerHostList::instance().load());
    // Here load() still reports success. The hosts stay those of the previous load, dev with
    // "mars", which is serverHostTable[0][0].
    EXPECT_EQ(CServerHostList::instance().hosts(), rows[4].expected);
}

TEST_F(ServerHostListTest, UnknownEnvironmentOrRegionCodeFindsNothing) {
    Hosts hosts;
    EXPECT_EQ(findServerHosts("test", 1, hosts), 0u);
    EXPECT_EQ(findServerHosts("PROD", 1, hosts), 0u);  // exact names only
    EXPECT_EQ(findServerHosts("prod", 4, hosts), 0u);
    EXPECT_EQ(findServerHosts("prod", 0, hosts), 0u);
    EXPECT_TRUE(hosts.empty());

    // With a non-empty list, a miss returns the list's existing size, 1, and keeps its contents. A
    // hit, ("prod", 2), replaces them with serverHostTable[2][1] and returns 4.
    hosts = {"kept"};
    EXPECT_EQ(findServerHosts("prod", 0, hosts), 1u);
    EXPECT_EQ(hosts, Hosts{"kept"});
    EXPECT_EQ(findServerHosts("prod", 2, hosts), 4u);
    EXPECT_EQ(hosts, serverHostTable[2][1]);
}

}  // namespace
