/*
 * Converts between UTF-8 and wide strings that hold one code point per wchar_t, and replaces
 * anything malformed with U+FFFD in both directions. It also provides ASCII-only lowercasing and
 * lowercase hex encoding of raw bytes. Decoding reads the lead byte to learn the sequence length,
 * then checks every continuation byte, the minimum value for that length, the upper limit and the
 * surrogate range before it accepts a code point. Encoding sends each code point through
 * AppendUtf8, which chooses one to four bytes from the code point's range.
 */
#include "standin/text.h"

namespace standin {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The only caller replaces surrogates and values above U+10FFFF beforehand; U+00E9, for example,
// takes the two-byte branch and becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::wstring WideFromUtf8(const std::string& text, bool* valid) {
    bool ok = true;
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            // A stray continuation byte, or a lead byte of 0xF8 or above, consumes one byte and
            // produces one U+FFFD.
            ok = false;
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        bool complete = true;
        for (int k = 1; k <= extra; ++k) {
            // A sequence cut off by the end of the text counts as incomplete.
            if (i + k >= text.size()) {
                complete = false;
                break;
            }
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        // The smallest code point each length may encode, indexed by `extra`. The overlong
        // "\xC0\x80" decodes to 0, which is below 0x80, so it is rejected; because only the lead
        // byte is skipped, the 0x80 that follows adds a second U+FFFD.
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!complete || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            ok = false;
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += extra + 1;
    }
    if (valid) {
        *valid = ok;
    }
    return out;
}

std::string Utf8FromWide(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto cp = static_cast<char32_t>(wc);
        // A negative wchar_t converts to a value above 0x10FFFF and is replaced as well.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf8FromWide(const wchar_t* text) {
    // A null pointer gives an empty string instead of a failure.
    return text ? Utf8FromWide(std::wstring(text)) : std::string();
}

std::wstring AsciiLower(std::wstring text) {
    for (auto& c : text) {
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    return text;
}

std::string AsciiLower(std::string text) {
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Two lowercase hex digits per byte, high nibble first: the bytes 0x01 0xAB give "01ab".
std::string HexFromBytes(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

}  // namespace standin
