#include "json/JsonUtils.h"

#include <gtest/gtest.h>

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

void to_json(json& out, const Sample& sample) {
    out["name"] = sample.name;
    if (sample.failWrite) {
        out.at("missing");  // throws out_of_range on an object
    }
    out["count"] = sample.count;
}

void from_json(const json& in, Sample& sample) {
    sample.name = in.at("name").get<std::string>();
    sample.count = in.at("count").get<int>();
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
    EXPECT_EQ(text, R"({"count":1,"name":"n"})");

    sample.failWrite = true;
    json partial;
    EXPECT_FALSE(model_to_json(partial, sample));
    EXPECT_EQ(partial, (json{{"name", "n"}}));
    EXPECT_EQ(log_->lines().size(), 1u);
    EXPECT_EQ(log_->lines()[0].level, timber::Error);

    Sample read;
    EXPECT_FALSE(model_from_jsonstr("not json", read));
    EXPECT_EQ(log_->lines().size(), 1u);  // not JSON: no message
    EXPECT_FALSE(model_from_jsonstr(R"({"name":"x","count":"1"})", read));
    EXPECT_EQ(read.name, "x");  // read before the type error
    EXPECT_EQ(read.count, 1);
    EXPECT_EQ(log_->lines().size(), 2u);
}

TEST_F(JsonUtilsTest, RedactedTextHidesSecretsOnly) {
    EXPECT_EQ(
        n11::RedactedJsonText(
            R"({"key":"k","sign":"S","lang":"en","nested":[{"security_token":"t"}],"access_key_secret":null})"),
        R"({"access_key_secret":null,"key":"***","lang":"en","nested":[{"security_token":"***"}],"sign":"***"})");
    EXPECT_EQ(n11::RedactedJsonText("plain text"), "plain text");
}

}  // namespace
