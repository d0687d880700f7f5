// The file sink of the timber logging core.
#pragma once

#include <memory>
#include <string>

#include "filelog/Tree.h"

namespace n11 {
class LoggerHelper;
}

namespace timber {

// Writes every record as one line to a dated, size-rotated log file through
// the asynchronous file back end (n11::LoggerHelper):
//   2024-03-05 07:08:09.012 [4711] [9876] [I] [timber] [LauncherApp.cpp:107] [CLauncherApp::init]
//   text
// The file is <folder><prefix>log-<yymmdd>.txt, named with the date of the
// first record that opened it and kept for the rest of the process; it is
// appended to, rotated at 5 MiB with 3 older files kept, and flushed every
// 3 seconds. Records outside levels 1 to 7, and records below the level name,
// are not written.
//
// The owner sets the level name and the folder before planting the tree; from
// then on the registry's lock serialises every call. close writes "End of log."
// and shuts the back end down; after it the tree writes nothing more.
// Destroying the tree without close leaves the back end running.
class FileTree : public Tree {
public:
    FileTree();
    ~FileTree() override;

    // "verbose", "debug", "info", "warn", "error", "fatal" or "assert"; any
    // other name, and no name, is "info".
    void setLogLevel(const std::string& levelName);
    // Sets the folder (ending with a separator) and the file-name prefix, then
    // opens the file.
    void setLogDirPath(const std::string& dir, const std::string& prefix);
    // Makes sure the back-end logger exists, creating the folder and opening
    // the file when needed. With no folder set, the folder is ".dov" in the
    // user profile (none when the profile is unknown). False when the folder
    // or the file cannot be made, or after close; the record is then dropped.
    [[nodiscard]] bool ensureLogger();
    // The line prefix of a record; each part only when its field is set:
    // "<time> [<pid>] [<tid>] [<letter>] [<tag>] [<file>:<line>] [<function>] ".
    std::string formatHeader(const Leaf& leaf) const;

    bool isLoggable(const std::string& tag, int level) override;
    void log(int level, const std::string& tag, const std::wstring& text) override;
    void log(int level, const std::string& tag, const std::string& text) override;
    void close() override;
    std::wstring formatMessage(const std::wstring& message,
                               const std::shared_ptr<Leaf>& leaf) override;
    std::string formatMessage(const std::string& message,
                              const std::shared_ptr<Leaf>& leaf) override;

private:
    std::string log_file_dir_;
    std::string log_level_;
    std::string log_file_prefix_;
    std::unique_ptr<n11::LoggerHelper> logger_helper_;
};

}  // namespace timber
