// The service tables as one JSON document, so that a test can compare the
// tables of another process (halvorin_app_probe) with the ones it expects.
#pragma once

#include <nlohmann/json.hpp>

#include "ServiceTables.h"

inline nlohmann::json ServiceTablesJson(const ServiceTables& tables) {
    return {{"dohUrlList", tables.dohUrlList},
            {"cnDownloadHosts", tables.cnDownloadHosts},
            {"globalDownloadHosts", tables.globalDownloadHosts},
            {"cindrathDownloadHosts", tables.cindrathDownloadHosts},
            {"serverHostTable", tables.serverHostTable},
            {"cnCountryHost", tables.cnCountryHost},
            {"globalCountryHost", tables.globalCountryHost},
            {"cindrathCountryHost", tables.cindrathCountryHost}};
}
