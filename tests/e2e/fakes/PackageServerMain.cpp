// halvorin-package-server: the servers of an online install for the demo.
//   halvorin-package-server --package FILE --tables FILE [--rate BYTES_PER_SECOND]
// Serves FILE as the launcher package with its package lists and the country
// lookup on a free loopback port, writes the service-table file that points
// the installer here (HALVORIN_SERVICE_TABLES), prints the address and runs
// until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "PackageServer.h"

int main(int argc, char** argv) {
    halvorin_fakes::PackageServer::Options options;
    std::string tables;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--package") {
            options.package = value;
        } else if (name == "--tables") {
            tables = value;
        } else if (name == "--rate") {
            options.bytesPerSecond = std::atoll(value.c_str());
        } else {
            std::cerr << "unknown option " << name << std::endl;
            return 2;
        }
    }
    if (options.package.empty() || tables.empty()) {
        std::cerr << "usage: halvorin-package-server --package FILE --tables FILE [--rate N]"
                  << std::endl;
        return 2;
    }

    // The signals are taken by sigwait below, not by the server's threads.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    halvorin_fakes::PackageServer server(options);
    if (server.origin().empty()) {
        std::cerr << "cannot listen on loopback" << std::endl;
        return 1;
    }
    std::ofstream(tables) << server.serviceTablesJson() << "\n";
    std::cout << "package server on " << server.origin() << "\n"
              << "  package " << server.packageUrl() << " (md5 " << server.packageMd5() << ")"
              << std::endl;
    int signal = 0;
    sigwait(&stop, &signal);
    for (const std::string& request : server.requests()) {
        std::cout << "  served: " << request << "\n";
    }
    return 0;
}
