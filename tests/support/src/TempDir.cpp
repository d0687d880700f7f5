/*
 * Creates a uniquely named directory under the system temp folder with mkdtemp and removes it with
 * its contents on destruction, unless HALVORIN_KEEP_TEST_DIRS is set. It also provides whole-file
 * write and read helpers for tests.
 */
#include "halvorin_test/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace halvorin_test {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp rewrites the six X's in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    path_ = fs::path(buffer.data());
}

TempDir::~TempDir() {
    if (std::getenv("HALVORIN_KEEP_TEST_DIRS")) {
        return;
    }
    std::error_code ec;
    // The error_code overload keeps removal failures from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    // Missing parent folders are created first. Their errors are ignored, because a failed open
    // shows up in the stream state that is returned.
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// Returns an empty string when the file cannot be opened or is empty.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace halvorin_test
