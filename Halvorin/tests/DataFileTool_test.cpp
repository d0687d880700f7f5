/*
 * Runs the halvorin-datafile tool end to end against the in-process PathFile reader. A JSON text
 * is enciphered by the tool, read back through PathFile, and deciphered by the tool again. Each
 * malformed input is checked for its exit code and for a readable message on stderr. Each test
 * works in its own TempDir, so files never carry over between runs.
 */
#include "DataFileTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "halvorin_test/TempDir.h"

namespace {

using halvorin_app_test::Native;
using halvorin_app_test::PathFile;
using halvorin_app_test::RunDataFileTool;

TEST(DataFileToolTest, EnciphersAndDeciphers) {
    halvorin_test::TempDir dir;
    const std::string json = R"({"a":"\u00e9t\u00e9","b":[1,2]})";
    ASSERT_TRUE(halvorin_test::WriteFile(dir / "in.json", json));
    // The tool takes a subcommand and then the input and output paths; exit code 0 means it
    // succeeded.
    ASSERT_EQ(RunDataFileTool({"encipher", Native(dir / "in.json"), Native(dir / "out.dat")}), 0);
    // For this input the enciphered file is exactly 268 bytes longer than the JSON, so any change
    // to the file layout shows up here.
    EXPECT_EQ(halvorin_test::ReadFile(dir / "out.dat").size(), json.size() + 268);
    std::string text;
    // Reading with the same flag the writer uses shows that the tool and the library share one
    // format.
    ASSERT_TRUE(PathFile(dir / "out.dat").ReadFromFile(text, true));
    EXPECT_EQ(text, json);
    ASSERT_EQ(RunDataFileTool({"decipher", Native(dir / "out.dat"), Native(dir / "back.json")}), 0);
    EXPECT_EQ(halvorin_test::ReadFile(dir / "back.json"), json);
}

TEST(DataFileToolTest, ReportsBadInputReadably) {
    halvorin_test::TempDir dir;
    ASSERT_TRUE(halvorin_test::WriteFile(dir / "plain.json", "{}"));
    ASSERT_TRUE(halvorin_test::WriteFile(dir / "empty", ""));
    ASSERT_TRUE(halvorin_test::WriteFile(dir / "zero", std::string("a\0b", 3)));
    ASSERT_TRUE(PathFile(dir / "image.dat").WriteToFile("{}", true));
    std::string tampered = halvorin_test::ReadFile(dir / "image.dat");
    // XOR with 1 flips a single bit at offset 20 and keeps the length the same, so only the
    // content check can catch it.
    tampered[20] = static_cast<char>(tampered[20] ^ 1);
    ASSERT_TRUE(halvorin_test::WriteFile(dir / "tampered.dat", tampered));
    struct Row {
        const char* name;
        QStringList arguments;
        int code;
        std::string message;
    } rows[] = {
        {"usage", {"encipher", Native(dir / "plain.json")}, 2, "usage:"},
        {"missing", {"decipher", Native(dir / "missing"), Native(dir / "out")}, 1, "no such file"},
        {"empty", {"encipher", Native(dir / "empty"), Native(dir / "out")}, 1, "empty"},
        {"zero byte", {"encipher", Native(dir / "zero"), Native(dir / "out")}, 1, "zero byte"},
        {"plain",
         {"decipher", Native(dir / "plain.json"), Native(dir / "out")},
         1,
         "not a data file"},
        {"tampered", {"decipher", Native(dir / "tampered.dat"), Native(dir / "out")}, 1, "damaged"},
        {"no folder",
         {"encipher", Native(dir / "plain.json"), Native(dir / "no" / "out")},
         1,
         "cannot be written"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string errors;
        EXPECT_EQ(RunDataFileTool(row.arguments, &errors), row.code);
        // The message is matched as a substring, and the whole of stderr is printed when it is
        // missing.
        EXPECT_NE(errors.find(row.message), std::string::npos) << errors;
    }
    // Every row writes to the same "out" path, so a leftover output from any failing row, even a
    // partial one, fails this check.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

}  // namespace
