/*
 * Checks the JSON helpers. json_from_str keeps its target on bad text, the model conversions log
 * and return false instead of throwing, RedactedJsonText masks secret members and shows non-JSON
 * text only by length, and JsonErrorText reports an error's kind, id and position but never the
 * text. Sample's to_json and from_json are found by nlohmann through argument-dependent lookup.
 * Each fixture test captures the log lines it counts.
 */
#include "json/JsonUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "timber_test/LogCapture.h"

namespace {

// A model whose writer and reader stop half-way with the JSON library's
// errors when told to.
struct Sample {
    std::string name = "n";
    int count = 1;
    bool failWrite = false;
};

// name is written first, so when failWrite throws, out already holds name; that is the partial
// result the test checks.
void to_json(json& out, const Sample& sample) {
    out["name"] = sample.name;
    if (sample.failWrite) {
        // at on a missing key throws out_of_range.
        out.at("missing");  // throws out_of_range on an object
    }
    out["count"] = sample.count;
}

// name is read before count, so a type error on count leaves name already set.
void from_json(const json& in, Sample& sample) {
    sample.name = in.at("name").get<std::string>();
    sample.count = in.at("count").get<int>();
}

// json::parse throws on bad text, so the check after it is reached only on success; the tests use
// this to raise real library errors.
void Parse(const char* text) {
    const json parsed = json::parse(text);
    EXPECT_FALSE(parsed.is_discarded());
}

class JsonUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { log_ = timber_test::LogCapture::plantAlone(); }
    void TearDown() override { timber::Forest::instance().uprootAll(); }

    std::shared_ptr<timber_test::LogCapture> log_;
};

TEST_F(JsonUtilsTest, JsonFromStrLeavesOutputOnBadText) {
    json out = {{"kept", true}};
    EXPECT_FALSE(json_from_str("[1,", out));
    EXPECT_EQ(out, (json{{"kept", true}}));
    EXPECT_TRUE(json_from_str("{\"a\":[1,2]}", out));
    EXPECT_EQ(out, (json{{"a", {1, 2}}}));
}

TEST_F(JsonUtilsTest, ModelConversionsLogInsteadOfThrowing) {
    Sample sample;
    std::string text;
    ASSERT_TRUE(model_to_jsonstr(text, sample));
    // nlohmann's default object keeps keys sorted, so "count" comes before "name".
    EXPECT_EQ(text, R"({"count":1,"name":"n"})");

    sample.failWrite = true;
    json partial;
    EXPECT_FALSE(model_to_json(partial, sample));
    EXPECT_EQ(partial, (json{{"name", "n"}}));
    EXPECT_EQ(log_->lines().size(), 1u);
    EXPECT_EQ(log_->lines()[0].level, timber::Error);

    Sample read;
    EXPECT_FALSE(model_from_jsonstr("not json", read));
    // Text that is not JSON adds no log line.
    EXPECT_EQ(log_->lines().size(), 1u);  // not JSON: no message
    EXPECT_FALSE(model_from_jsonstr(R"({"name":"x","count":"1"})", read));
    EXPECT_EQ(read.name, "x");  // read before the type error
    EXPECT_EQ(read.count, 1);
    EXPECT_EQ(log_->lines().size(), 2u);
}

TEST_F(JsonUtilsTest, RedactedTextHidesSecretsOnly) {
    // Values of key, sign and security_token, even nested inside arrays, become "***"; a null
    // access_key_secret stays null.
    EXPECT_EQ(
        n11::RedactedJsonText(
            R"({"key":"k","sign":"S","lang":"en","nested":[{"security_token":"t"}],"access_key_secret":null})"),
        R"({"access_key_secret":null,"key":"***","lang":"en","nested":[{"security_token":"***"}],"sign":"***"})");
    // Text that is not JSON may be a cut document: only its length shows.
    EXPECT_EQ(n11::RedactedJsonText("plain text"), "<10 bytes, not JSON>");
    // The cut document is 18 bytes long and is shown only as its length.
    EXPECT_EQ(n11::RedactedJsonText(R"({"token":"secret-1)"), "<18 bytes, not JSON>");
}

TEST_F(JsonUtilsTest, ErrorTextsGiveKindNumberAndPositionButNeverTheText) {
    struct Row {
        const char* name;
        std::function<void()> fail;
        std::string text;
    };
    // The cut text fails at byte 19, one past its 18 bytes; the raw control character is byte 18.
    // Type and range errors give no position.
    const Row rows[] = {
        {"cut in a string", [] { Parse(R"({"token":"secret-1)"); },
         "JSON parse error 101 at byte 19"},
        {"a raw control character", [] { Parse("{\"token\":\"secret-\x01\"}"); },
         "JSON parse error 101 at byte 18"},
        {"a number past the range", [] { Parse("[1e999]"); }, "JSON range error 406"},
        {"a member of another type",
         [] { static_cast<void>(json::parse(R"({"a":"secret-1"})").at("a").get<int>()); },
         "JSON type error 302"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.fail();
            ADD_FAILURE() << "no error";
        } catch (const json::exception& error) {
            EXPECT_EQ(n11::JsonErrorText(error), row.text);
        }
    }
    try {
        Parse(R"({"token":"secret-1)");
    } catch (const json::exception& error) {
        // The second argument is the whole answer's length. Position 19 lies past 18 bytes, giving
        // "at the end of", but lies inside 30 bytes, giving "at byte 19 of 30".
        EXPECT_EQ(n11::JsonErrorText(error, 18), "JSON parse error 101 at the end of 18 bytes");
        EXPECT_EQ(n11::JsonErrorText(error, 30), "JSON parse error 101 at byte 19 of 30 bytes");
    }
    Sample read;
    EXPECT_FALSE(model_from_jsonstr(R"({"name":"secret-1","count":"secret-2"})", read));
    // The type error on "count" is logged without either member's text.
    EXPECT_FALSE(log_->mentions("secret-"));
}

}  // namespace
