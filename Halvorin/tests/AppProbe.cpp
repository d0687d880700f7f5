// halvorin_app_probe: runs one start-up service of the application in a
// process of its own, for the services whose configuration a process reads
// when the library loads (the service tables).
//
//   halvorin_app_probe country <region>
//       prints every log record as "<level letter> <text>", then
//       "country=<code>"
//   halvorin_app_probe tables
//       prints the tables that the process built as one JSON document:
//       {"override": <file in use or "">, "tables": <ServiceTablesJson>}
#include <cstdio>
#include <memory>
#include <string>

#include "LauncherApp.h"
#include "ServiceTables.h"
#include "ServiceTablesJson.h"
#include "datamgr/LauncherInitMgr.h"
#include "filelog/Forest.h"
#include "filelog/Leaf.h"
#include "timber_test/RecordingTree.h"

namespace {

// Writes each record to the standard output at once.
class PrintingTree : public timber_test::RecordingTree {
protected:
    void onRecord(const Entry& entry) override {
        std::printf("%s %s\n", timber::levelLetter(entry.leaf.level), entry.text.c_str());
        std::fflush(stdout);
    }
};

int PrintCountry(const char* region) {
    timber::Forest::instance().plant("probe", std::make_shared<PrintingTree>());
    auto& initMgr = CLauncherInitMgr::getInstance();
    initMgr.region = region;
    CLauncherApp::instance().initCountryCode();
    std::printf("country=%s\n", initMgr.country_code.c_str());
    return 0;
}

int PrintTables() {
    // The tables under their own names, as the application reads them.
    const ServiceTables tables{
        dohUrlList,      cnDownloadHosts, globalDownloadHosts, cindrathDownloadHosts,
        serverHostTable, cnCountryHost,   globalCountryHost,   cindrathCountryHost};
    const nlohmann::json document = {{"override", serviceTablesOverridePath()},
                                     {"tables", ServiceTablesJson(tables)}};
    std::printf("%s\n", document.dump().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc == 3 && command == "country") {
        return PrintCountry(argv[2]);
    }
    if (argc == 2 && command == "tables") {
        return PrintTables();
    }
    std::fprintf(stderr, "usage: halvorin_app_probe country <region> | tables\n");
    return 2;
}
