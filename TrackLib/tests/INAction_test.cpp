#include "TrackLib/INAction.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TrackLib/CommonEventExtraHeader.h"

namespace {

using nlohmann::json;

TEST(INActionTest, SerialisesFourMembersWithoutCategory) {
    PRX_TRACK_DELEGATE::INAction event("revudovide_install", "page_install");
    event.result = -3;
    EXPECT_EQ(event.toJson().dump(),
              R"({"action":"page_install","extend":"","reason":"","result":-3})");
}

TEST(INActionTest, FromJsonReadsPresentMembersOnly) {
    PRX_TRACK_DELEGATE::INAction event("c", "a");
    event.result = 5;
    EXPECT_TRUE(event.fromJson(json{{"result", nullptr}, {"reason", "x"}, {"category", "z"}}));
    EXPECT_EQ(event.result, 5);
    EXPECT_EQ(event.reason, "x");
    EXPECT_EQ(event.category, "c");
    EXPECT_TRUE(event.fromJson(json::array({1, 2})));
    EXPECT_EQ(event.action, "a");
    EXPECT_THROW(event.fromJson(json{{"result", "1"}}), json::type_error);
    EXPECT_THROW(event.fromJson(json{{"action", 1}}), json::type_error);
}

TEST(CommonEventExtraHeaderTest, TwelveMembersAndRoundTrip) {
    PRX_TRACK_DELEGATE::CommonEventExtraHeader header;
    header.sdk_hosts = {"https://a", "https://b"};
    header.idfa = "v3{GUID}";
    const json value = header.toJson();
    EXPECT_EQ(value.size(), 12u);
    EXPECT_EQ(value["channel_id"], "self-orsand-1");
    EXPECT_EQ(value["use_cindrath"], 0);
    EXPECT_TRUE(value["sdk_hosts"].is_array());

    PRX_TRACK_DELEGATE::CommonEventExtraHeader read;
    EXPECT_TRUE(read.fromJson(value));
    EXPECT_EQ(read.toJson(), value);
}

}  // namespace
