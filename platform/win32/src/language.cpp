// The user's interface language.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "standin/machine.h"
#include "standin/text.h"
#include "windows.h"

namespace {

// Used when neither the setting nor the locale names a known language.
constexpr LANGID kEnglishUnitedStates = 0x0409;

// One row of the lookup tables; name is compared exactly after FromLocale folds the case.
struct LanguageId {
    const char* name;  // "zh", or "zh_TW" for a territory of its own
    LANGID id;
};

// A language's id when its territory is not listed here.
const LanguageId kLanguages[] = {
    {"ar", 0x0401}, {"bg", 0x0402}, {"ca", 0x0403}, {"zh", 0x0804}, {"cs", 0x0405},
    {"da", 0x0406}, {"de", 0x0407}, {"el", 0x0408}, {"en", 0x0409}, {"es", 0x0C0A},
    {"fi", 0x040B}, {"fr", 0x040C}, {"he", 0x040D}, {"hu", 0x040E}, {"it", 0x0410},
    {"ja", 0x0411}, {"ko", 0x0412}, {"nl", 0x0413}, {"nb", 0x0414}, {"no", 0x0414},
    {"pl", 0x0415}, {"pt", 0x0416}, {"ro", 0x0418}, {"ru", 0x0419}, {"sv", 0x041D},
    {"th", 0x041E}, {"tr", 0x041F}, {"id", 0x0421}, {"uk", 0x0422}, {"vi", 0x042A},
    {"hi", 0x0439}, {"ms", 0x043E}, {"fil", 0x0464}, {"tl", 0x0464},
};

// Searched first, for the exact language_TERRITORY pair; otherwise the bare language in kLanguages
// decides.
const LanguageId kTerritories[] = {
    {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004},
    {"zh_MO", 0x1404}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"en_US", 0x0409},
    {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"es_ES", 0x0C0A},
    {"es_MX", 0x080A}, {"fr_FR", 0x040C}, {"fr_CA", 0x0C0C}, {"de_DE", 0x0407},
    {"de_AT", 0x0C07}, {"de_CH", 0x0807},
};

// "zh_TW.UTF-8@x" => 0x0404; 0 for an unknown language.
LANGID FromLocale(const std::string& locale) {
    // Codeset and modifier are cut off, then the language is lowercased and the territory
    // uppercased, so pt_br matches pt_BR. Example: de_LI.UTF-8 has no territory entry and falls
    // back to de, giving 0x0407.
    const std::string name = locale.substr(0, locale.find_first_of(".@"));
    const size_t underscore = name.find('_');
    const std::string language = standin::AsciiLower(name.substr(0, underscore));
    if (underscore != std::string::npos) {
        std::string territory = name.substr(underscore + 1);
        for (auto& c : territory) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        const std::string wanted = language + "_" + territory;
        for (const auto& entry : kTerritories) {
            if (wanted == entry.name) {
                return entry.id;
            }
        }
    }
    for (const auto& entry : kLanguages) {
        if (language == entry.name) {
            return entry.id;
        }
    }
    // Zero, which no table entry uses, tells the caller to use kEnglishUnitedStates; the locale C,
    // lowercased to c, ends here.
    return 0;
}

}  // namespace

extern "C" {

LANGID WINAPI GetUserDefaultUILanguage(void) {
    const std::string setting = standin::GetMachineSetting("ui_language");
    if (!setting.empty()) {
        char* end = nullptr;
        // Base 0, so both 1028 and 0x0404 are accepted; a value with trailing text, 0 or above
        // 0xFFFF is ignored and the locale decides instead.
        const unsigned long id = std::strtoul(setting.c_str(), &end, 0);
        if (*end == '\0' && id > 0 && id <= 0xFFFF) {
            return static_cast<LANGID>(id);
        }
    }
    // The first of these that is set decides, as for the C library's messages.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides even when unknown: LC_ALL=C with LANG=de_DE gives
        // kEnglishUnitedStates, not the German id.
        if (value && *value) {
            const LANGID id = FromLocale(value);
            return id != 0 ? id : kEnglishUnitedStates;
        }
    }
    return kEnglishUnitedStates;
}

}  // extern "C"
