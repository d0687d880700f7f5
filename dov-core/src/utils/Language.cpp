/*
 * Holds the fixed list of language codes and finds a code's position in it by a linear,
 * case-insensitive scan; the first match wins, so the index follows list order.
 */
#include "utils/Language.h"

#include "pulib/StringUtil.h"

namespace n11 {

const std::vector<std::string>& GetLanguageList() {
    static const std::vector<std::string> languages = {
        "zh_CN", "zh_TW", "ar", "de", "en",    "es", "fr", "hi", "id", "it",
        "ja",    "ko",    "ms", "pl", "pt_BR", "ru", "th", "tr", "vi", "tl"};
    return languages;
}

bool NormalizeLanguage(const std::string& code, int& index) {
    const std::string wanted = PULIB::ToLower(code);
    const std::vector<std::string>& languages = GetLanguageList();
    for (size_t i = 0; i < languages.size(); ++i) {
        // Each entry is lower-cased as well, so mixed-case entries such as "zh_CN" match "zh_cn".
        if (PULIB::ToLower(languages[i]) == wanted) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

}  // namespace n11
