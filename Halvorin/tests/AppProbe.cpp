// halvorin_app_probe: runs one start-up service of the application in a
// process of its own, for the services whose configuration a process reads
// when the library loads (the service tables). Prints every log record as
// "<level letter> <text>" and then the outcome.
//
//   halvorin_app_probe country <region>   => ... "country=<code>"
#include <cstdio>
#include <memory>
#include <string>

#include "LauncherApp.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "country") {
        std::fprintf(stderr, "usage: halvorin_app_probe country <region>\n");
        return 2;
    }
    timber::Forest::instance().plant("probe", std::make_shared<PrintingTree>());
    auto& initMgr = CLauncherInitMgr::getInstance();
    initMgr.region = argv[2];
    CLauncherApp::instance().initCountryCode();
    std::printf("country=%s\n", initMgr.country_code.c_str());
    return 0;
}
