/*
 * Tests timber::FileTree, the tree that writes log records to a daily file. The tests cover the
 * shape of each line and header, level filtering by level name, flushing without a close, keeping
 * the first day's file across a date change, rotation at 5 MiB with three older files, and
 * appending from two separate runs. They also check that a closed tree stays closed and that
 * writing falls back to the user profile. Each test plants a tree in the timber::Forest singleton
 * or keeps unplanted ones, and TearDown uproots and closes them all, so each file ends with "End
 * of log.".
 */
#include "filelog/FileTree.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "filelog/Forest.h"
#include "filelog/FunctionTracer.h"
#include "filelog/Leaf.h"
#include "filelog/LoggerHelper.h"
#include "filelog/Timber.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/Wait.h"
#include "pulib/WindowsInclude.h"

// The process environment, handed on to the spawned writer program.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Timestamp pattern of a header line: date, time and milliseconds.
const std::string kTime = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})";

// The message of a written line (the text after the header), or the whole
// line when it has no header ("End of log.").
std::string messageOf(const std::string& line) {
    // A header is the time, the process id, the thread id, a one-letter level and the tag,
    // followed by one or more bracketed fields such as file:line and function, each with a space
    // after it.
    static const std::regex kHeader(kTime +
                                    R"( \[\d+\] \[\d+\] \[[A-Z]\] \[timber\] (\[[^\]]*\] )+)");
    std::smatch match;
    // The match must start the line, so text inside a message that looks like a header is not
    // taken for one.
    if (std::regex_search(line, match, kHeader) && match.position(0) == 0) {
        return match.suffix();
    }
    return line;
}

class FileTreeTest : public ::testing::Test {
protected:
    // Uprooting closes the planted trees, but the forest never sees the unplanted ones, so they
    // are closed here.
    void TearDown() override {
        timber::Forest::instance().uprootAll();
        for (auto& tree : unplanted_) {
            tree->close();
        }
    }

    // The log folder as the application passes it: with a trailing separator.
    std::string folder() const { return (temp_.path() / "log").string() + "/"; }

    std::shared_ptr<timber::FileTree> plantTree(const std::string& level) {
        auto tree = std::make_shared<timber::FileTree>();
        tree->setLogLevel(level);
        // The folder comes with a file-name prefix, which gives names like nsis_log-yymmdd.txt.
        tree->setLogDirPath(folder(), "nsis_");
        timber::Forest::instance().plant("file-tree", tree);
        return tree;
    }

    std::shared_ptr<timber::FileTree> unplantedTree() {
        unplanted_.push_back(std::make_shared<timber::FileTree>());
        return unplanted_.back();
    }

    // The log files of the folder, sorted by name.
    std::vector<fs::path> logFiles() const {
        std::vector<fs::path> files;
        std::error_code error;
        // With the error_code, a missing folder does not throw; the loop then sees no entries.
        for (const auto& entry : fs::directory_iterator(folder(), error)) {
            files.push_back(entry.path());
        }
        // Sorting by name makes the order of rotated files predictable for the rotation test.
        std::sort(files.begin(), files.end());
        return files;
    }

    // The lines of the one log file; every line must end with CR LF.
    std::vector<std::string> readLines() const {
        const auto files = logFiles();
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::vector<std::string>() : linesOf(files[0]);
    }

    // Splits on CR LF. Text after the last CR LF is reported as a failure, and a line feed left
    // inside a line means a bare LF was written.
    static std::vector<std::string> linesOf(const fs::path& file) {
        const std::string text = halvorin_test::ReadFile(file);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find("\r\n", start);
            if (end == std::string::npos) {
                ADD_FAILURE() << "unterminated line: " << text.substr(start, 80);
                break;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        for (const auto& line : lines) {
            EXPECT_EQ(line.find('\n'), std::string::npos) << "bare line feed in: " << line;
        }
        return lines;
    }

    static void closeAll() { timber::Forest::instance().uprootAll(); }

    halvorin_test::TempDir temp_;
    std::vector<std::shared_ptr<timber::FileTree>> unplanted_;
};

TEST_F(FileTreeTest, WritesLinesInTheirShape) {
    plantTree("verbose");
    // The argument carries braces and %d, which must reach the file exactly as they are.
    TIMBER_LOG(timber::Info, "%s", "braces {} and %d stay");
    // The macro stamps its own line number, the one just above.
    const int line = __LINE__ - 1;
    { timber::FunctionTracer tracer("GameDataMgr.cpp", "CGameDataMgr::init", 57); }
    closeAll();

    const auto lines = readLines();
    ASSERT_EQ(lines.size(), 4u);
    // Process and thread ids appear as decimal numbers in brackets after the time.
    const std::string ids = R"( \[)" + std::to_string(GetCurrentProcessId()) + R"(\] \[)" +
                            std::to_string(GetCurrentThreadId()) + R"(\] )";
    // An ordinary record has the source file's base name with its line, then the test body's fully
    // qualified function name, then the text.
    const std::regex ordinary(
        "^" + kTime + ids + R"(\[I\] \[timber\] \[FileTree_test\.cpp:)" + std::to_string(line) +
        R"(\] \[\{anonymous\}::FileTreeTest_WritesLinesInTheirShape_Test::TestBody\] )" +
        R"(braces \{\} and %d stay$)");
    EXPECT_TRUE(std::regex_match(lines[0], ordinary)) << lines[0];
    // A tracer record is at verbose level and has the function field but no file field.
    const std::regex enter("^" + kTime + ids +
                           R"(\[V\] \[timber\] \[CGameDataMgr::init\] Enter Function$)");
    EXPECT_TRUE(std::regex_match(lines[1], enter)) << lines[1];
    EXPECT_EQ(messageOf(lines[2]), "Exit Function");
    // Closing appends "End of log." as a line with no header.
    EXPECT_EQ(lines[3], "End of log.");
}

TEST_F(FileTreeTest, WritesLevelsOneToSevenFromTheLevelName) {
    struct Row {
        int level;
        bool written;
        const char* letter;
    };
    const Row rows[] = {
        {0, false, ""},   // dropped by the registry
        {1, false, "V"},  // below "info"
        {2, false, "D"},  // below "info"
        {3, true, "I"},    {4, true, "W"},  {5, true, "E"}, {6, true, "F"},
        {7, true, "A"},    {8, false, "S"},  // passes the registry, not written by the file
        {100, false, "S"},
    };
    // With level "info", only records from level 3 to 7 reach the file.
    plantTree("info");
    for (const Row& row : rows) {
        TIMBER_LOG(row.level, "level %d", row.level);
    }
    closeAll();

    const auto lines = readLines();
    std::vector<std::string> written;
    for (const auto& line : lines) {
        written.push_back(messageOf(line));
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        const std::string message = "level " + std::to_string(row.level);
        const auto found = std::find(written.begin(), written.end(), message);
        EXPECT_EQ(found != written.end(), row.written);
        if (found != written.end()) {
            // Lines and messages share their indexes, so the found message leads back to its full
            // line for the letter check.
            const std::string& line = lines[found - written.begin()];
            EXPECT_NE(line.find(std::string("[") + row.letter + "] [timber]"), std::string::npos)
                << line;
        }
    }
    EXPECT_EQ(written.back(), "End of log.");
}

TEST_F(FileTreeTest, HeaderHasOnlyTheFieldsThatAreSet) {
    // formatHeader is called directly on a tree that is never planted or opened.
    timber::FileTree tree;
    timber::Leaf full(timber::Warn, "timber", "LauncherApp.cpp", "CLauncherApp::init", "107");
    full.time = "2024-03-05 07:08:09.012";
    full.pid = "4711";
    full.tid = "9876";
    // Level 8 with every other field empty keeps only the level letter.
    timber::Leaf bare(8, "", "", "", "");
    bare.time.clear();
    bare.pid.clear();
    bare.tid.clear();
    timber::Leaf noFile = full;
    // Without a file, the whole file:line field is left out, the line number with it.
    noFile.file.clear();

    EXPECT_EQ(tree.formatHeader(full),
              "2024-03-05 07:08:09.012 [4711] [9876] [W] [timber] [LauncherApp.cpp:107] "
              "[CLauncherApp::init] ");
    EXPECT_EQ(tree.formatHeader(bare), "[S] ");
    EXPECT_EQ(tree.formatHeader(noFile),
              "2024-03-05 07:08:09.012 [4711] [9876] [W] [timber] [CLauncherApp::init] ");
}

TEST_F(FileTreeTest, LevelFromName) {
    struct Row {
        const char* name;
        spdlog::level::level_enum level;
    };
    // "Info" matches like "info", "fatal" and "assert" both give critical, and an empty or unknown
    // name such as "trace" falls back to info.
    const Row rows[] = {
        {"verbose", spdlog::level::trace},   {"debug", spdlog::level::debug},
        {"info", spdlog::level::info},       {"warn", spdlog::level::warn},
        {"error", spdlog::level::err},       {"fatal", spdlog::level::critical},
        {"assert", spdlog::level::critical}, {"Info", spdlog::level::info},
        {"", spdlog::level::info},           {"trace", spdlog::level::info},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(n11::LoggerHelper::LevelFromName(row.name), row.level);
    }
}

TEST_F(FileTreeTest, RecordIsInTheFileWithinTheFlushPeriodWithoutClose) {
    plantTree("info");
    TIMBER_LOG(timber::Warn, "%s", "flushed without a close");
    // The file exists as soon as the first record has been written.
    const auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    // The record has to appear in the file without any close; the wait allows up to 15 seconds.
    EXPECT_TRUE(halvorin_test::WaitFor(
        [&] {
            return halvorin_test::ReadFile(files[0]).find("flushed without a close") !=
                   std::string::npos;
        },
        15s));
}

// Sets the time zone `zone` for the rest of the test and gives the log file
// name of today's local date there.
std::string FileNameOfTodayIn(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char name[32] = {};
    // Builds the expected name with the tree's prefix and pattern: a two-digit year, then month
    // and day.
    std::strftime(name, sizeof(name), "nsis_log-%y%m%d.txt", &local);
    return name;
}

TEST_F(FileTreeTest, KeepsTheFirstDaysFileWhenTheDateChanges) {
    // TZ is saved so it can be restored afterwards; a TZ that was missing is unset again rather
    // than set to empty.
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    // The two zones are 26 hours apart, so their dates always differ: moving
    // from the first to the second changes the local date as midnight does.
    const std::string firstDay = FileNameOfTodayIn("UTC+12");
    // Planted after the first zone is set, so the tree opens the first day's file.
    plantTree("info");
    TIMBER_LOG(timber::Info, "%s", "on the first day");
    const std::string nextDay = FileNameOfTodayIn("UTC-14");
    // Written after the date change, this record still goes to the file opened first.
    TIMBER_LOG(timber::Info, "%s", "on the next day");
    closeAll();
    if (saved) {
        ::setenv("TZ", savedZone.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();

    ASSERT_NE(nextDay, firstDay);
    const auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string(), firstDay);
    std::vector<std::string> messages;
    for (const auto& line : linesOf(files[0])) {
        messages.push_back(messageOf(line));
    }
    EXPECT_EQ(messages,
              (std::vector<std::string>{"on the first day", "on the next day", "End of log."}));
}

TEST_F(FileTreeTest, RotatesAt5MiBAndKeepsThreeOlderFiles) {
    constexpr int kRecords = 220;  // about 22 MB: four rotations
    // Each record holds about 100,000 bytes, so about 52 of them fit in one 5 MiB file.
    const std::string chunk(100000, 'r');
    plantTree("info");
    for (int i = 0; i < kRecords; ++i) {
        TIMBER_LOG(timber::Info, "%d %s", i, chunk.c_str());
    }
    closeAll();

    std::vector<fs::path> files = logFiles();  // ".1.txt" sorts before ".txt"
    ASSERT_EQ(files.size(), 4u);
    // After the rotation, the current file comes first, followed by .1, .2 and .3, so files[n] is
    // the nth older file.
    std::rotate(files.begin(), files.begin() + 3, files.end());
    const std::string current = files[0].filename().string();  // "nsis_log-yymmdd.txt"
    ASSERT_TRUE(std::regex_match(current, std::regex(R"(nsis_log-\d{6}\.txt)"))) << current;
    // Drops ".txt" to get the stem that the rotated names extend.
    const std::string stem = current.substr(0, current.size() - 4);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(files[n].filename().string(), stem + "." + std::to_string(n) + ".txt");
    }
    // Newest records in the current file, older ones in .1, .2, .3, in order.
    int next = -1;
    // From the oldest file to the current one, the indexes must run on by one with no gap. The
    // earliest records, rotated out beyond .3, are gone, so the first index seen is not checked.
    for (int n = 3; n >= 0; --n) {
        SCOPED_TRACE(files[n].filename().string());
        EXPECT_LE(fs::file_size(files[n]), 5u * 1024 * 1024);
        for (const auto& line : linesOf(files[n])) {
            const std::string message = messageOf(line);
            if (message == "End of log.") {
                continue;
            }
            const int index = std::stoi(message);
            if (next >= 0) {
                ASSERT_EQ(index, next);
            }
            next = index + 1;
        }
    }
    // The newest record is the last one written, so the count ends at kRecords.
    EXPECT_EQ(next, kRecords);
    EXPECT_EQ(linesOf(files[0]).back(), "End of log.");
}

TEST_F(FileTreeTest, TwoRunsAppendToOneDaysFile) {
    // Each run is a separate process of the writer program, given the folder, the prefix, a text
    // and a record count.
    for (const char* text : {"first-run", "second-run"}) {
        SCOPED_TRACE(text);
        std::string folderArg = folder();
        std::string prefix = "nsis_";
        std::string textArg = text;
        std::string count = "3";
        std::string program = DOVCORE_LOG_WRITER;
        char* argv[] = {program.data(), folderArg.data(), prefix.data(),
                        textArg.data(), count.data(),     nullptr};
        pid_t child = 0;
        // posix_spawn returns 0 when the child was started.
        ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The run must end normally with exit status 0.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    std::vector<std::string> messages;
    for (const auto& line : readLines()) {
        messages.push_back(messageOf(line));
    }
    // The second run appends after the first run's closing line rather than replacing the file.
    const std::vector<std::string> expected = {
        "first-run 0",  "first-run 1",  "first-run 2",  "End of log.",
        "second-run 0", "second-run 1", "second-run 2", "End of log.",
    };
    EXPECT_EQ(messages, expected);
}

TEST_F(FileTreeTest, ClosedTreeWritesNothingMore) {
    auto tree = plantTree("info");
    TIMBER_LOG(timber::Info, "%s", "before close");
    closeAll();
    // The same tree planted again stays closed.
    timber::Forest::instance().plant("file-tree", tree);
    TIMBER_LOG(timber::Error, "%s", "after close");
    // A closed tree reports that it has no logger, so nothing reopens the file.
    EXPECT_FALSE(tree->ensureLogger());
    tree->close();  // a second close does nothing

    std::vector<std::string> messages;
    for (const auto& line : readLines()) {
        messages.push_back(messageOf(line));
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"before close", "End of log."}));
}

TEST_F(FileTreeTest, WithoutFolderWritesToTheUserProfile) {
    const char* saved = std::getenv("USERPROFILE");
    const std::string savedValue = saved ? saved : "";
    const fs::path profile = temp_.path() / "profile";

    ::unsetenv("USERPROFILE");
    EXPECT_FALSE(unplantedTree()->ensureLogger());  // no profile: nowhere to write

    ::setenv("USERPROFILE", profile.c_str(), 1);
    auto tree = unplantedTree();
    EXPECT_TRUE(tree->ensureLogger());
    // Logging on the tree directly takes a level, a tag and the text, and bypasses the forest.
    tree->log(timber::Error, "timber", std::string("into the profile"));
    tree->close();

    if (saved) {
        ::setenv("USERPROFILE", savedValue.c_str(), 1);
    } else {
        ::unsetenv("USERPROFILE");
    }
    std::vector<fs::path> files;
    // Without a folder, the file goes to .dov under the profile, with no prefix in its name.
    for (const auto& entry : fs::directory_iterator(profile / ".dov")) {
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(R"(log-\d{6}\.txt)")));
    // A record logged directly on the tree gets no header, so the file holds only its text and the
    // closing line.
    EXPECT_EQ(linesOf(files[0]), (std::vector<std::string>{"into the profile", "End of log."}));
}

}  // namespace
