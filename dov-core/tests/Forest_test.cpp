/*
 * Tests timber::Forest, the singleton that formats records and hands them to named trees. The
 * tests cover which records are dropped, how text is formatted and cut, and what the TIMBER_LOG
 * macro stamps on a record. They also cover planting, replanting and uprooting, dispatch from two
 * threads and the records of FunctionTracer. RecordingTree keeps each entry it receives and counts
 * closes and overlaps. SetUp and TearDown uproot all trees, so each test starts with an empty
 * forest.
 */
#include "filelog/Forest.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "filelog/FunctionTracer.h"
#include "filelog/Leaf.h"
#include "filelog/Timber.h"
#include "pulib/WindowsInclude.h"
#include "timber_test/RecordingTree.h"

namespace {

using timber_test::RecordingTree;

class ForestTest : public ::testing::Test {
protected:
    void SetUp() override { forest().uprootAll(); }
    void TearDown() override { forest().uprootAll(); }

    static timber::Forest& forest() { return timber::Forest::instance(); }

    std::shared_ptr<RecordingTree> plant(const std::string& name = "file-tree") {
        auto tree = std::make_shared<RecordingTree>();
        forest().plant(name, tree);
        return tree;
    }

    static std::shared_ptr<timber::Leaf> leaf(int level) {
        // The tag is left empty here, and the dispatched entries show "timber" in its place.
        return std::make_shared<timber::Leaf>(level, "", "a.cpp", "f", "1");
    }
};

TEST_F(ForestTest, FormatsAndFiltersRecords) {
    const std::string big(200000, 'x');
    struct Row {
        const char* name;
        int level;
        const char* format;
        const char* argument;
        bool dispatched;
        std::string text;
    };
    const Row rows[] = {
        {"plain text", timber::Info, "value %s", "42", true, "value 42"},
        {"empty format writes nothing, even with an argument", timber::Error, "", "42", false, ""},
        {"null format writes nothing", timber::Error, nullptr, "42", false, ""},
        {"level 0 is dropped", 0, "%s", "x", false, ""},
        {"a negative level is dropped", -3, "%s", "x", false, ""},
        {"level 8 passes", 8, "%s", "x", true, "x"},
        {"braces and percent signs in the text stay", timber::Warn, "%s", "{} %d %%", true,
         "{} %d %%"},
        {"200,000 bytes are cut to 102,399", timber::Info, "%s", big.c_str(), true,
         big.substr(0, 102399)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row plants a fresh tree under the same name, replacing the previous row's tree, so
        // the entries start empty.
        auto tree = plant();
        forest().log(leaf(row.level), row.format, row.argument);
        if (!row.dispatched) {
            EXPECT_TRUE(tree->entries.empty());
            continue;
        }
        ASSERT_EQ(tree->entries.size(), 1u);
        EXPECT_EQ(tree->entries[0].text, row.text);
        EXPECT_EQ(tree->entries[0].leaf.level, row.level);
        // The forest sets the tag to "timber" whatever the leaf held.
        EXPECT_EQ(tree->entries[0].leaf.tag, "timber");
    }
}

TEST_F(ForestTest, EncodingErrorGivesAnEmptyMessageThatIsStillDispatched) {
    auto tree = plant();
    // A lone surrogate code point cannot be converted, so the whole message becomes empty rather
    // than keeping the "a" before it.
    const wchar_t invalid[] = {L'a', static_cast<wchar_t>(0xD800), L'\0'};
    forest().log(leaf(timber::Info), "%ls", invalid);
    ASSERT_EQ(tree->entries.size(), 1u);
    EXPECT_EQ(tree->entries[0].text, "");
}

TEST_F(ForestTest, CallSiteStampsFileLineFunctionProcessAndThread) {
    auto tree = plant();
    TIMBER_LOG(timber::Info, "count %d", 3);
    const int line = __LINE__ - 1;
    ASSERT_EQ(tree->entries.size(), 1u);
    const timber::Leaf& leaf = tree->entries[0].leaf;
    EXPECT_EQ(tree->entries[0].text, "count 3");
    // Only the base name of the source file is kept.
    EXPECT_EQ(leaf.file, "Forest_test.cpp");
    EXPECT_EQ(leaf.line, std::to_string(line));
    // The function is the fully qualified name of the enclosing test body.
    EXPECT_EQ(
        leaf.function,
        "{anonymous}::ForestTest_CallSiteStampsFileLineFunctionProcessAndThread_Test::TestBody");
    EXPECT_EQ(leaf.pid, std::to_string(GetCurrentProcessId()));
    EXPECT_EQ(leaf.tid, std::to_string(GetCurrentThreadId()));
    EXPECT_TRUE(
        std::regex_match(leaf.time, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})")))
        << leaf.time;
}

TEST_F(ForestTest, RecordsBeforePlantingAndAfterUprootingAreDropped) {
    // With no tree planted, the record goes nowhere and is not kept for later trees.
    TIMBER_LOG(timber::Error, "%s", "nobody listens");
    auto tree = plant();
    TIMBER_LOG(timber::Error, "%s", "heard");
    forest().uprootAll();
    TIMBER_LOG(timber::Error, "%s", "after uprooting");
    forest().uprootAll();  // finds no trees

    ASSERT_EQ(tree->entries.size(), 1u);
    EXPECT_EQ(tree->entries[0].text, "heard");
    // Only the uprooting that found the tree closed it, so the count is one.
    EXPECT_EQ(tree->closes, 1);
}

// Planting under a name already in use replaces the first tree, which then gets neither records
// nor a close, while a tree under another name still receives every record.
TEST_F(ForestTest, ReplantingUnderOneNameDropsTheFirstTreeWithoutClosingIt) {
    auto first = plant("file-tree");
    auto second = plant("file-tree");
    auto other = plant("other");
    TIMBER_LOG(timber::Info, "%s", "one record");
    forest().uprootAll();

    EXPECT_TRUE(first->entries.empty());
    EXPECT_EQ(first->closes, 0);
    EXPECT_EQ(second->entries.size(), 1u);
    EXPECT_EQ(second->closes, 1);
    EXPECT_EQ(other->entries.size(), 1u);
}

TEST_F(ForestTest, RecordsFromTwoThreadsNeverOverlap) {
    constexpr int kRecords = 2000;
    auto tree = plant();
    // Each thread logs 2000 records of 200 identical characters. A mixed entry or a nonzero
    // overlap count would show that two records were handed over at once.
    auto writer = [](char mark) {
        const std::string text(200, mark);
        for (int i = 0; i < kRecords; ++i) {
            TIMBER_LOG(timber::Info, "%s", text.c_str());
        }
    };
    std::thread first(writer, 'a');
    std::thread second(writer, 'b');
    first.join();
    second.join();

    EXPECT_EQ(tree->overlaps, 0);
    ASSERT_EQ(tree->entries.size(), 2u * kRecords);
    for (const auto& entry : tree->entries) {
        ASSERT_TRUE(entry.text == std::string(200, 'a') || entry.text == std::string(200, 'b'));
    }
}

TEST_F(ForestTest, TracerLogsEnterAndExitWithItsFunctionAndLineAndNoFile) {
    auto tree = plant();
    { timber::FunctionTracer tracer("GameDataMgr.cpp", "CGameDataMgr::init", 57); }

    // Constructing the tracer gives one record and destroying it gives the other.
    ASSERT_EQ(tree->entries.size(), 2u);
    const char* const texts[] = {"Enter Function", "Exit Function"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(texts[i]);
        const auto& entry = tree->entries[i];
        EXPECT_EQ(entry.text, texts[i]);
        // The tracer's records are flagged as wide text.
        EXPECT_TRUE(entry.wide);
        EXPECT_EQ(entry.leaf.level, timber::Verbose);
        EXPECT_EQ(entry.leaf.tag, "timber");
        // The file field is left empty, while the given function and line are kept.
        EXPECT_EQ(entry.leaf.file, "");
        EXPECT_EQ(entry.leaf.function, "CGameDataMgr::init");
        EXPECT_EQ(entry.leaf.line, "57");
    }
}

}  // namespace
