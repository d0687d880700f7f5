/*
 * Table tests for withoutUserInfo, which strips the user information before an @ from one URL, and
 * withoutUrlUserInfo, which does the same for every URL found in free text.
 */
#include "downloader/detail/UrlText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace DOWNLOADER;

TEST(UrlTextTest, UrlLosesItsUserInformation) {
    struct Row {
        const char* url;
        const char* shown;
    };
    const Row rows[] = {
        {"http://user:pw@host:80/f?q", "http://host:80/f?q"},
        {"https://user@host/f", "https://host/f"},
        {"http://u:p@ss@host/f", "http://host/f"},
        {"http://user:pw@host", "http://host"},
        {"http://user:pw@host?q=a@b", "http://host?q=a@b"},
        {"user:pw@host/f", "host/f"},
        {"http://host/a@b", "http://host/a@b"},
        {"http://host/f", "http://host/f"},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(withoutUserInfo(row.url), row.shown);
    }
}

TEST(UrlTextTest, EveryUrlInATextLosesItsUserInformation) {
    struct Row {
        const char* text;
        const char* shown;
    };
    const Row rows[] = {
        {"Issue another request to this URL: 'http://u:p@h:1/x'",
         "Issue another request to this URL: 'http://h:1/x'"},
        {"from http://a:b@one/ to https://c:d@two/ and back",
         "from http://one/ to https://two/ and back"},
        {"quoted 'http://u:p'w@h/x'", "quoted 'http://h/x'"},
        {"ends in http://u:p@h", "ends in http://h"},
        {"mail to a@b and http://h/a@b", "mail to a@b and http://h/a@b"},
        {"no URL at all", "no URL at all"},
        {"http://", "http://"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(withoutUrlUserInfo(row.text), row.shown);
    }
}

}  // namespace
