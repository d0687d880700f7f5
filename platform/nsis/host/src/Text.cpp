#include "Text.h"

#include <locale.h>

#include <climits>
#include <clocale>
#include <cwchar>

namespace nsis_host {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Converts with the C library's UTF-8 tables, whatever the process locale is.
class Utf8Locale {
public:
    Utf8Locale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {}
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

    // Makes this thread use the UTF-8 tables until the object goes.
    class Scope {
    public:
        explicit Scope(const Utf8Locale& owner)
            : previous_(owner.locale_ ? uselocale(owner.locale_) : static_cast<locale_t>(0)) {}
        ~Scope() {
            if (previous_) {
                uselocale(previous_);
            }
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        locale_t previous_;
    };

private:
    locale_t locale_;
};

const Utf8Locale& Utf8() {
    // Never freed: conversions may run from static destructors.
    static const auto* locale = new Utf8Locale;
    return *locale;
}

}  // namespace

std::wstring WideFromUtf8(const std::string& text, bool* valid) {
    const Utf8Locale::Scope scope(Utf8());
    std::wstring out;
    out.reserve(text.size());
    bool ok = true;
    std::mbstate_t state{};
    size_t i = 0;
    while (i < text.size()) {
        wchar_t wc = 0;
        const size_t used = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
            // A bad or cut sequence: replace one byte and start afresh.
            ok = false;
            out += kReplacement;
            state = std::mbstate_t{};
            ++i;
        } else {
            out += wc;
            i += used == 0 ? 1 : used;
        }
    }
    if (valid) {
        *valid = ok;
    }
    return out;
}

std::string Utf8FromWide(const std::wstring& text) {
    const Utf8Locale::Scope scope(Utf8());
    std::string out;
    out.reserve(text.size());
    char buffer[MB_LEN_MAX];
    for (wchar_t wc : text) {
        std::mbstate_t state{};
        size_t used = std::wcrtomb(buffer, wc, &state);
        if (used == static_cast<size_t>(-1)) {
            state = std::mbstate_t{};
            used = std::wcrtomb(buffer, kReplacement, &state);
        }
        out.append(buffer, used);
    }
    return out;
}

std::string Quote(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string Quote(const std::wstring& text) { return Quote(Utf8FromWide(text)); }

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i];
        wchar_t y = b[i];
        if (x >= L'A' && x <= L'Z') {
            x = static_cast<wchar_t>(x - L'A' + L'a');
        }
        if (y >= L'A' && y <= L'Z') {
            y = static_cast<wchar_t>(y - L'A' + L'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace nsis_host
