/*
 * Tests tqo::Conf. Apply chooses the production or non-production signing key and a language type
 * from the environment and language fields. On its first call only, it also fills in device facts
 * and a session id, and each call logs the configuration. The test also checks the built-in keys
 * and the fixed channel values.
 */
#include "tqo/common/Conf.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "timber_test/LogCapture.h"

namespace {

TEST(ConfTest, ApplyChoosesKeyAndLanguageType) {
    struct Row {
        const char* name;
        const char* parkEnvId;
        const char* sdkEnv;
        const char* lang;
        bool production;
        int langType;
    };
    // A park_env_id of "prod-eu" counts as production even with sdk_env "dev", while "preprod"
    // does not; the unknown "pt-BR" and the empty language both give type 2, and lang itself is
    // never rewritten.
    const Row rows[] = {
        {"prod, English in capitals", "", "prod", "EN", true, 4},
        {"dev, Brazilian Portuguese in lower case", "", "dev", "pt_br", false, 14},
        {"uat, unknown language", "", "uat", "pt-BR", false, 2},
        {"park environment prod", "prod-eu", "dev", "zh_tw", true, 1},
        {"prod only inside the park id", "preprod", "dev", "", false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tqo::Conf conf;
        conf.park_env_id = row.parkEnvId;
        conf.sdk_env = row.sdkEnv;
        conf.lang = row.lang;
        conf.Apply();
        EXPECT_EQ(conf.sign_key, row.production ? conf.sign_key_prod : conf.sign_key_nonprod);
        EXPECT_EQ(conf.lang_type, row.langType);
        EXPECT_EQ(conf.lang, row.lang);
    }
}

TEST(ConfTest, KeysAndDeviceFacts) {
    tqo::Conf conf;
    const std::regex key("[0-9a-f]{32}");
    EXPECT_TRUE(std::regex_match(conf.sign_key_prod, key));
    EXPECT_TRUE(std::regex_match(conf.sign_key_nonprod, key));
    EXPECT_NE(conf.sign_key_prod, conf.sign_key_nonprod);
    EXPECT_EQ(conf.channel_id, "self-orsand-1");
    EXPECT_EQ(conf.use_alilog_bizlog, 1);

    // Captures the log so the configuration dumps can be counted and searched for the
    // non-production key.
    auto log = timber_test::LogCapture::plantAlone();
    conf.Apply();
    const std::string session = conf.log_session_id;
    EXPECT_TRUE(std::regex_match(session, key));
    EXPECT_EQ(conf.os, "win");
    EXPECT_EQ(conf.device_model, "win");
    conf.Apply();
    EXPECT_EQ(conf.log_session_id, session);  // the device step runs once
    // Each of the two Apply calls dumps the configuration at verbose level, so two lines match;
    // the non-production key appears in none of them.
    const auto lines = log->startingWith(timber::Verbose, "common conf = {\n    \"app_id\"");
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_FALSE(log->mentions(conf.sign_key_nonprod));
    timber::Forest::instance().uprootAll();
    EXPECT_EQ(conf.toJson().size(), 17u);
    EXPECT_EQ(tqo::Conf::instance(), tqo::Conf::instance());
}

}  // namespace
