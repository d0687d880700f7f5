/*
 * Tests the JSON conversion of tqo::sls::DataSpec. to_json writes every member, nested common and
 * tags blocks included, with the block members as strings in byte order of their names. from_json
 * reads only the keys that are present, ignores input that is not an object and keeps a member
 * whose value is null. A present common or tags block is read into a fresh block, so members it
 * lacks go back to their defaults; a tags value that is not an object also resets that block. A
 * type error stops the read, keeping what was already read.
 */
#include "tqo/sls/core/DataSpec.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using tqo::sls::DataSpec;

// Moves one member of each part away from its default, so the rows can tell kept values from reset
// ones.
DataSpec Filled() {
    DataSpec spec;
    spec.topic = "t";
    spec.source = "s";
    spec.common.app_id = "66889";
    spec.tags.language = "de";
    spec.tags.channel_id = "c";
    spec.enable_debug = 1;
    return spec;
}

TEST(DataSpecTest, DefaultRendersEveryMember) {
    json value;
    to_json(value, DataSpec());
    EXPECT_EQ(value.size(), 6u);
    EXPECT_EQ(value["common"].size(), 13u);
    EXPECT_EQ(value["tags"].size(), 28u);
    EXPECT_EQ(value["topic"], "dov");
    EXPECT_EQ(value["enable_log_report"], 1);
    EXPECT_EQ(value["enable_debug"], 0);
    EXPECT_EQ(value["tags"]["os_type"], "pc");
    for (const auto& block : {value["common"], value["tags"]}) {
        for (const auto& member : block) {
            EXPECT_TRUE(member.is_string());
        }
    }
    // Members in byte order of their names.
    EXPECT_LT(value["tags"].dump().find("density_dpi"), value["tags"].dump().find("device_abi"));
}

TEST(DataSpecTest, ReadingKeepsOrResetsBlocks) {
    struct Row {
        const char* name;
        json input;
        std::string topic;
        std::string language;
        std::string channel;
        std::string appId;
    };
    // A partial common block resets the members it lacks, so app_id becomes empty; enable_debug is
    // never in the input and stays 1 in every row.
    const Row rows[] = {
        {"empty object", json::object(), "t", "de", "c", "66889"},
        {"not an object", json::array({1}), "t", "de", "c", "66889"},
        {"null topic", {{"topic", nullptr}}, "t", "de", "c", "66889"},
        {"empty tags", {{"tags", json::object()}}, "t", "en", "self-orsand-1", "66889"},
        {"tags not an object", {{"tags", 5}}, "t", "en", "self-orsand-1", "66889"},
        {"partial common", {{"common", {{"os", "win"}}}, {"topic", "x"}}, "x", "de", "c", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DataSpec spec = Filled();
        from_json(row.input, spec);
        EXPECT_EQ(spec.topic, row.topic);
        EXPECT_EQ(spec.tags.language, row.language);
        EXPECT_EQ(spec.tags.channel_id, row.channel);
        EXPECT_EQ(spec.common.app_id, row.appId);
        EXPECT_EQ(spec.enable_debug, 1);
    }
}

TEST(DataSpecTest, TypeErrorsLeaveWhatWasReadBefore) {
    DataSpec spec = Filled();
    // topic is read before common, so it has already changed when the number in app_id throws; the
    // common block is replaced only once it has been read in full, so the old app_id stays.
    EXPECT_THROW(from_json(json{{"topic", "new"}, {"common", {{"app_id", 1}}}}, spec),
                 json::type_error);
    EXPECT_EQ(spec.topic, "new");
    EXPECT_EQ(spec.common.app_id, "66889");
    EXPECT_THROW(from_json(json{{"enable_debug", "1"}}, spec), json::type_error);
    // A boolean is accepted for the integer flag and false reads as 0, while the string "1" above
    // was refused.
    from_json(json{{"enable_log_report", false}}, spec);
    EXPECT_EQ(spec.enable_log_report, 0);
}

TEST(DataSpecTest, RoundTrip) {
    const DataSpec spec = Filled();
    json value;
    to_json(value, spec);
    DataSpec read;
    from_json(value, read);
    json again;
    to_json(again, read);
    // Writing, reading into a default spec and writing again gives the same JSON, so every member
    // set by Filled survives the round trip.
    EXPECT_EQ(again, value);
}

}  // namespace
