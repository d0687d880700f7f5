// Helpers shared by the host's tests: reading a transcript and looking for
// lines in it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "halvorin_test/TempDir.h"

namespace nsis_host_test {

inline const std::filesystem::path kPluginFolder = NSIS_TEST_PLUGIN_DIR;
inline const std::filesystem::path kDataFolder = HALVORIN_TEST_DATA_DIR;

inline std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(halvorin_test::ReadFile(file));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The texts of the DetailPrint lines, in order.
inline std::vector<std::string> Details(const std::vector<std::string>& transcript) {
    const std::string prefix = "detail \"";
    std::vector<std::string> details;
    for (const std::string& line : transcript) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            details.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
        }
    }
    return details;
}

// True when every line of `expected` appears in `lines`, in that order (other
// lines may stand between them).
inline bool HasInOrder(const std::vector<std::string>& lines,
                       const std::vector<std::string>& expected) {
    auto at = lines.begin();
    for (const std::string& line : expected) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end()) {
            return false;
        }
        ++at;
    }
    return true;
}

inline std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

}  // namespace nsis_host_test
