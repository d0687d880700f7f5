#include "filelog/TimberUtils.h"

#include <fmt/chrono.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "pulib/StringUtil.h"

namespace timber {

namespace {

namespace fs = std::filesystem;

// Backslash, and the native separator where that is another character.
const std::string kSeparators = {'\\', static_cast<char>(fs::path::preferred_separator)};

// The first size tried for wide text, which has no counting pass.
constexpr size_t kFirstWideUnits = 256;

bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the word `word` (not part of a longer identifier) starts at `pos`.
bool isWordAt(const std::string& text, size_t pos, const std::string& word) {
    if (text.compare(pos, word.size(), word) != 0) {
        return false;
    }
    const size_t after = pos + word.size();
    return (pos == 0 || !isIdentifierChar(text[pos - 1])) &&
           (after == text.size() || !isIdentifierChar(text[after]));
}

bool isOperatorAt(const std::string& text, size_t pos) { return isWordAt(text, pos, "operator"); }

// Drops the operand of every decltype, whose parentheses are no parameter
// list: "decltype ((T() + 1)) ns::C::g(T)" => "decltype ns::C::g(T)".
void dropDecltypeOperands(std::string& text) {
    static const std::string kDecltype = "decltype";
    for (size_t pos = text.find(kDecltype); pos != std::string::npos;
         pos = text.find(kDecltype, pos + 1)) {
        const size_t open = text.find_first_not_of(' ', pos + kDecltype.size());
        if (!isWordAt(text, pos, kDecltype) || open == std::string::npos || text[open] != '(') {
            continue;
        }
        size_t close = open;
        for (int depth = 0; close < text.size(); ++close) {
            depth += text[close] == '(' ? 1 : text[close] == ')' ? -1 : 0;
            if (depth == 0) {
                break;
            }
        }
        text.erase(pos + kDecltype.size(), close + 1 - (pos + kDecltype.size()));
    }
}

enum class FolderState {
    EXISTS,          // the folder is there (made now or before)
    PARENT_MISSING,  // a parent folder is missing
    FAILED,          // anything else, including a file in the way
};

FolderState createFolder(const std::string& path) {
    const fs::path folder = fs::u8path(path);
    std::error_code error;
    fs::create_directory(folder, error);
    std::error_code statError;
    if (fs::is_directory(folder, statError)) {
        return FolderState::EXISTS;
    }
    return error == std::errc::no_such_file_or_directory ? FolderState::PARENT_MISSING
                                                         : FolderState::FAILED;
}

}  // namespace

std::string formatString(const char* format, va_list args) {
    if (!format) {
        return {};
    }
    try {
        va_list counting;
        va_copy(counting, args);
        const int needed = std::vsnprintf(nullptr, 0, format, counting);
        va_end(counting);
        if (needed < 0) {
            return {};
        }
        const size_t size = std::min(static_cast<size_t>(needed) + 1, kMaxMessageUnits);
        std::vector<char> buffer(size, '\0');
        va_list writing;
        va_copy(writing, args);
        std::vsnprintf(buffer.data(), size, format, writing);
        va_end(writing);
        return std::string(buffer.data());
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::wstring formatWString(const wchar_t* format, va_list args) {
    if (!format || *format == L'\0') {
        return {};
    }
    try {
        // vswprintf has no counting form and fails alike when the buffer is too
        // small, so the buffer grows until the text fits or reaches the cap.
        // An encoding error is told apart by errno.
        std::vector<wchar_t> buffer;
        for (size_t size = kFirstWideUnits;; size = std::min(size * 2, kMaxMessageUnits)) {
            buffer.assign(size, L'\0');
            va_list writing;
            va_copy(writing, args);
            errno = 0;
            const int written = std::vswprintf(buffer.data(), size, format, writing);
            va_end(writing);
            if (written >= 0) {
                return std::wstring(buffer.data());
            }
            if (errno == EILSEQ) {
                return {};
            }
            if (size == kMaxMessageUnits) {
                // The formatter filled the buffer but left it unterminated.
                buffer.back() = L'\0';
                return std::wstring(buffer.data());
            }
        }
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::string baseName(const char* path) {
    if (!path) {
        return {};
    }
    const std::string text(path);
    const size_t last = text.find_last_of(kSeparators);
    return last == std::string::npos ? text : text.substr(last + 1);
}

std::string functionName(const char* compilerText) {
    if (!compilerText) {
        return {};
    }
    std::string text(compilerText);
    const size_t with = text.find(" [with ");
    if (with != std::string::npos) {
        text.erase(with);
    }
    dropDecltypeOperands(text);

    // The name ends at its parameter list: the first "(" outside template
    // arguments that follows a name, or the one after an operator's symbol.
    // Other parentheses group a declarator, as in a function that returns a
    // function pointer: "void (* ns::C::k(int))(int)".
    size_t end = text.size();
    size_t operatorPos = std::string::npos;
    int angles = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (angles == 0 && isOperatorAt(text, i)) {
            operatorPos = i;
            size_t symbol = text.find_first_not_of(' ', i + 8);
            if (symbol != std::string::npos && text.compare(symbol, 2, "()") == 0) {
                symbol += 2;
            }
            end = std::min(text.find('(', symbol == std::string::npos ? end : symbol), end);
            break;
        }
        if (c == '<') {
            ++angles;
        } else if (c == '>' && angles > 0) {
            --angles;
        } else if (c == '(' && angles == 0 && i > 0 &&
                   (isIdentifierChar(text[i - 1]) || text[i - 1] == '>')) {
            end = i;
            break;
        }
    }

    // The return type, specifiers and declarator end at the last blank, "*",
    // "&" or grouping "(" before the name in its own parentheses; template
    // arguments are left out of the name.
    const size_t head = operatorPos == std::string::npos ? end : operatorPos;
    std::vector<size_t> starts = {0};  // per open grouping parenthesis
    angles = 0;
    for (size_t i = 0; i < head; ++i) {
        const char c = text[i];
        if (c == '<') {
            ++angles;
        } else if (c == '>' && angles > 0) {
            --angles;
        } else if (angles > 0) {
            continue;
        } else if (c == '(') {
            starts.push_back(i + 1);
        } else if (c == ')' && starts.size() > 1) {
            starts.pop_back();
        } else if (c == ' ' || c == '*' || c == '&') {
            starts.back() = i + 1;
        }
    }
    std::string name;
    angles = 0;
    for (size_t i = starts.back(); i < head; ++i) {
        if (text[i] == '<') {
            ++angles;
        } else if (text[i] == '>' && angles > 0) {
            --angles;
        } else if (angles == 0) {
            name += text[i];
        }
    }
    name += text.substr(head, end - head);
    return name.empty() ? compilerText : name;
}

std::wstring utf8ToWString(const std::string& text) { return PULIB::Utf8ToWString(text); }

std::string wstringToUtf8(const std::wstring& text) { return PULIB::WStringToUtf8(text); }

bool makeDirs(const std::string& path) {
    switch (createFolder(path)) {
        case FolderState::EXISTS:
            return true;
        case FolderState::FAILED:
            return false;
        case FolderState::PARENT_MISSING:
            break;
    }
    const size_t last = path.find_last_of(kSeparators);
    if (last == std::string::npos || !makeDirs(path.substr(0, last))) {
        return false;
    }
    return createFolder(path) == FolderState::EXISTS;
}

std::tm localCalendarTime(std::time_t time) {
    try {
        return fmt::localtime(time);
    } catch (const std::exception&) {
        return std::tm{};
    }
}

}  // namespace timber
