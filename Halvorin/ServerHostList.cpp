/*
 * Picks the app-API hosts for this run: findServerHosts maps an environment name and a region code
 * to their indices in kServerEnvironments and kServerRegionCodes and copies that serverHostTable
 * cell, and load feeds it the initialisation file's values.
 */
#include "ServerHostList.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "ServiceTables.h"
#include "datamgr/LauncherInitMgr.h"
#include "pulib/StringUtil.h"

size_t findServerHosts(const std::string& environment, int regionCode,
                       std::vector<std::string>& hosts) {
    const auto environmentAt =
        std::find_if(kServerEnvironments.begin(), kServerEnvironments.end(),
                     [&environment](const char* name) { return environment == name; });
    const auto regionAt =
        std::find(kServerRegionCodes.begin(), kServerRegionCodes.end(), regionCode);
    if (environmentAt == kServerEnvironments.end() || regionAt == kServerRegionCodes.end()) {
        // The vector is untouched, so a caller that passed a filled list gets its old size back.
        return hosts.size();
    }
    // Each array index is the table row and column: "prod" with code 2 copies
    // serverHostTable[2][1].
    hosts = serverHostTable[std::distance(kServerEnvironments.begin(), environmentAt)]
                           [std::distance(kServerRegionCodes.begin(), regionAt)];
    return hosts.size();
}

CServerHostList& CServerHostList::instance() {
    static CServerHostList list;
    return list;
}

bool CServerHostList::load() {
    const CLauncherInitMgr& init = CLauncherInitMgr::getInstance();
    const std::string region = PULIB::ToLower(init.region);
    const std::string environment = PULIB::ToLower(init.env);
    // For example "Global" lower-cases to "global" and gives 2, while "cn" or an empty region
    // falls to 1.
    const int regionCode = region == "cindrath" ? 3 : region == "global" ? 2 : 1;
    return findServerHosts(environment, regionCode, hosts_) > 0;
}
