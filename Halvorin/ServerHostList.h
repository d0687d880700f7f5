// The app-API hosts of this installer's environment and region.
#pragma once

#include <string>
#include <vector>

// Replaces `hosts` with the serverHostTable entry of the environment ("dev",
// "uat", "prod", exact) and region code (1 China, 2 global, 3 cindrath).
// Another environment or code leaves `hosts` as it was. Returns the number of
// hosts afterwards.
size_t findServerHosts(const std::string& environment, int regionCode,
                       std::vector<std::string>& hosts);

// The process-wide app-API host list, empty until load. Built on first use.
// Filled on the GUI thread during start-up, before any worker reads it; no
// lock guards it.
class CServerHostList {
public:
    static CServerHostList& instance();

    CServerHostList(const CServerHostList&) = delete;
    CServerHostList& operator=(const CServerHostList&) = delete;

    // Fills the list for the initialisation file's env and region, both
    // ASCII lower-cased: region "cindrath" => 3, "global" => 2, any other
    // => 1. True when the list is not empty afterwards.
    [[nodiscard]] bool load();

    const std::vector<std::string>& hosts() const { return hosts_; }

private:
    CServerHostList() = default;

    std::vector<std::string> hosts_;
};
