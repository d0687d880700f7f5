/*
 * Drives CBackDoorMgr through fixture switch files and inline JSON texts, then compares its five
 * switch fields, read straight from the manager, against expected tuples. The fixture base
 * supplies mgr() and fixture(). Each table row resets the manager and plants a fresh
 * RecordingTree, so the error lines counted belong to that row alone. Together the tests pin down
 * which members a parse takes and which it logs as ignored, with the reason. They also show that
 * members a later text leaves out keep their values, and where numbers stop fitting an int.
 */
#include "datamgr/BackDoorMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "PlainFileReaderTest.h"
#include "filelog/Leaf.h"

namespace {

using timber_test::RecordingTree;

// The switch fields of the reader: domain, launcher_on, status, slice size and
// slice thread count.
using Switches = std::tuple<std::string, int, std::string, int, int>;

// The values resetForTesting leaves and that a parse keeps when it takes no member: empty strings,
// zero, and -1 for the slice thread count.
const Switches kInitial{"", 0, "", 0, -1};

// The expected fields when only domain and launcher_on were taken; the other three stay at their
// kInitial values.
Switches On(const std::string& domain, int launcherOn) { return {domain, launcherOn, "", 0, -1}; }

class BackDoorMgrTest : public halvorin_app_test::PlainFileReaderTest<CBackDoorMgr> {
protected:
    // Reads the members straight from the shared manager in the order of Switches, so a single
    // tuple comparison shows every field at once.
    static Switches fields() {
        const CBackDoorMgr& m = mgr();
        return {m.domain_, m.launcherOn_, m.status_, m.sliceSize_, m.sliceThreadCount_};
    }

    // Reads the switch file `name` as the download task does; false when it
    // cannot be read or is empty, else the result of parse.
    static bool readAndParse(const std::string& name) {
        // The path is set before the read is tried; the table test later expects GetFilePath to
        // return it even for a file that does not exist.
        mgr().setFilePath(fixture("envconfig", name).wstring());
        std::string text;
        // A missing file and an empty one both return false here without calling parse, so the
        // fields stay as they were.
        if (!mgr().ReadFromFile(text, false) || text.empty()) {
            return false;
        }
        return mgr().parse(text);
    }
};

TEST_F(BackDoorMgrTest, ReadsTheSwitchFiles) {
    const Switches apiOn{"https://api.example.com", 1, "grey", 4194304, 4};
    // The edge test's rows show fractional numbers cut toward zero (-0.5 gives 0, 2147483647.99
    // gives 2147483647), which is how fractions reach whole values here.
    const Switches fractions{"", 1, "", 2147483647, -2};
    // Strings are taken as given: neither the dotted segments in the domain nor a drive path in
    // status are rejected or normalised.
    const Switches pathTexts{"https://api.example.com/../../x?y=", 1, "C:\\Windows\\System32", 0,
                             -1};

    struct Row {
        const char* file;
        bool result;
        Switches expected;
        std::vector<std::string> ignored;  // the lines logged for ignored members
    } rows[] = {
        {"api_on.dat", true, apiOn, {}},
        {"launcher_on_true.dat", true, On("http://127.0.0.1:8080", 1), {}},
        {"fractions.dat", true, fractions, {}},
        {"numbers_as_text.dat",
         true,
         On("https://api.example.com", 0),
         {"envConfig.dat launcher_on ignored: type must be number, but is string",
          "envConfig.dat sliceThreadCount ignored: type must be number, but is string"}},
        {"texts_as_numbers.dat",
         true,
         On("", 1),
         {"envConfig.dat domain ignored: type must be string, but is number",
          "envConfig.dat status ignored: type must be string, but is boolean"}},
        {"nulls.dat",
         true,
         kInitial,
         {"envConfig.dat launcher_on ignored: type must be number, but is null",
          "envConfig.dat domain ignored: type must be string, but is null",
          "envConfig.dat status ignored: type must be string, but is null",
          "envConfig.dat sliceSize ignored: type must be number, but is null",
          "envConfig.dat sliceThreadCount ignored: type must be number, but is null"}},
        {"containers.dat",
         true,
         kInitial,
         {"envConfig.dat launcher_on ignored: type must be number, but is object",
          "envConfig.dat domain ignored: type must be string, but is array",
          "envConfig.dat status ignored: type must be string, but is object",
          "envConfig.dat sliceSize ignored: type must be number, but is array",
          "envConfig.dat sliceThreadCount ignored: type must be number, but is object"}},
        {"huge_values.dat",
         true,
         On("https://api.example.com", 0),
         {"envConfig.dat launcher_on ignored: number out of range: 4294967297",
          "envConfig.dat sliceSize ignored: number out of range: 1e+300",
          "envConfig.dat sliceThreadCount ignored: number out of range: -2147483649"}},
        {"path_texts.dat", true, pathTexts, {}},
        {"array.dat", true, kInitial, {}},
        {"not_json.dat", false, kInitial, {}},
        {"null.dat", false, kInitial, {}},
        {"bom.dat", true, On("https://api.example.com", 1), {}},
        {"missing.dat", false, kInitial, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        // Needed for each row because a parse keeps every member its text does not name, so the
        // previous file's fields would otherwise leak into this row.
        mgr().resetForTesting();
        // A fresh recorder receives all logging from here on, so the error count below covers this
        // row only.
        log_ = RecordingTree::plantAlone();
        EXPECT_EQ(readAndParse(row.file), row.result);
        EXPECT_EQ(fields(), row.expected);
        // The path is stored even when the read fails, as the missing.dat row shows.
        EXPECT_EQ(mgr().GetFilePath(), fixture("envconfig", row.file).wstring());
        for (const std::string& line : row.ignored) {
            EXPECT_TRUE(log_->has(timber::Error, line)) << line;
        }
        // The count stops extra errors from passing unnoticed; rows that list no ignored lines
        // must log no error at all, not_json.dat and missing.dat included.
        EXPECT_EQ(log_->count(timber::Error), row.ignored.size());
    }
}

TEST_F(BackDoorMgrTest, LaterTextKeepsWhatItDoesNotName) {
    ASSERT_TRUE(mgr().parse(R"({"launcher_on":1,"domain":"https://a.example.com"})"));
    // launcher_on given as a string is ignored, so the 1 from the first text stays while domain is
    // replaced.
    ASSERT_TRUE(mgr().parse(R"({"domain":"https://b.example.com","launcher_on":"on"})"));
    EXPECT_EQ(fields(), On("https://b.example.com", 1));
    // An empty text fails, and a top-level array parses as true yet sets nothing, so neither
    // touches the fields.
    ASSERT_FALSE(mgr().parse(""));
    ASSERT_TRUE(mgr().parse("[]"));
    EXPECT_EQ(fields(), On("https://b.example.com", 1));
}

TEST_F(BackDoorMgrTest, NumbersAtTheEdgesOfInt) {
    struct Row {
        const char* text;
        int expected;  // 7: the field kept the value it held
    } rows[] = {
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483647.99", 2147483647},
        {"-2147483648.99", -2147483647 - 1},
        {"false", 0},
        {"-0.5", 0},
        {"2147483648", 7},
        {"-2147483649", 7},
        {"2147483648.0", 7},
        {"-2147483649.0", 7},
        {"18446744073709551615", 7},
        {"-9223372036854775808", 7},
    };
    // Numbers are cut toward zero and must then fit an int: 2147483647.99 becomes 2147483647 and
    // is kept, while 2147483648.0 overflows and is dropped. A boolean false is taken as 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Seeded before every parse, so a rejected value shows as the seed rather than as the
        // previous row's result.
        mgr().launcherOn_ = 7;
        // The number is the text's only member; parse still returns true when that member is
        // rejected, because rejection applies per member.
        ASSERT_TRUE(mgr().parse(std::string(R"({"launcher_on":)") + row.text + "}"));
        EXPECT_EQ(mgr().launcherOn_, row.expected);
    }
}

}  // namespace
