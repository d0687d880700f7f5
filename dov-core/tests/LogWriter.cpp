// Writes records to a log file from its own process, then closes the log:
//   dovcore_log_writer <folder> <prefix> <text> <count>
// Each record reads "<text> <n>" for n = 0 .. count - 1, at Info.
#include <cstdlib>
#include <iostream>
#include <memory>

#include "filelog/FileTree.h"
#include "filelog/Timber.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: dovcore_log_writer <folder> <prefix> <text> <count>\n";
        return 2;
    }
    auto tree = std::make_shared<timber::FileTree>();
    tree->setLogLevel("info");
    tree->setLogDirPath(argv[1], argv[2]);
    timber::Forest::instance().plant("file-tree", tree);
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
        TIMBER_LOG(timber::Info, "%s %d", argv[3], i);
    }
    timber::Forest::instance().uprootAll();
    return 0;
}
