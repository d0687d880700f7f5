/*
 * NormalizeLanguage looks a code up case-insensitively in a 20-entry list. On a match it returns
 * true and sets the index; on a miss it returns false and leaves the index as it was. Per the
 * rows, "pt-BR" with a hyphen misses while "pt_br" matches.
 */
#include "utils/Language.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageTest, NormalizeIgnoresCaseAndKeepsIndexOnMiss) {
    ASSERT_EQ(n11::GetLanguageList().size(), 20u);
    struct Row {
        const char* code;
        bool found;
        int index;
    };
    const Row rows[] = {
        {"ZH_cn", true, 0}, {"zh_tw", true, 1},  {"EN", true, 4}, {"pt_br", true, 14},
        {"tl", true, 19},   {"pt-BR", false, 2}, {"", false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // Preset to 2, so a miss can be seen to leave the value untouched.
        int index = 2;
        EXPECT_EQ(n11::NormalizeLanguage(row.code, index), row.found);
        EXPECT_EQ(index, row.index);
    }
}

}  // namespace
