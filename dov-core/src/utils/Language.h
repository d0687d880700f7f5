// The languages the core library knows.
#pragma once

#include <string>
#include <vector>

namespace n11 {

// The 20 language codes, in this order: "zh_CN", "zh_TW", "ar", "de", "en",
// "es", "fr", "hi", "id", "it", "ja", "ko", "ms", "pl", "pt_BR", "ru", "th",
// "tr", "vi", "tl". Built once; safe from any thread.
[[nodiscard]] const std::vector<std::string>& GetLanguageList();

// The position of `code` in the list, compared without regard to ASCII case:
// "ZH_cn" => 0; "pt-BR" is not in it. Without a match, false and `index` stays
// as the caller set it.
bool NormalizeLanguage(const std::string& code, int& index);

}  // namespace n11
