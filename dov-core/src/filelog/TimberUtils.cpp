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

// Whether the keyword "operator" starts at `pos` of `text`.
bool isOperatorAt(const std::string& text, size_t pos) {
    static const std::string kOperator = "operator";
    if (text.compare(pos, kOperator.size(), kOperator) != 0) {
        return false;
    }
    const size_t after = pos + kOperator.size();
    return (pos == 0 || !isIdentifierChar(text[pos - 1])) &&
           (after == text.size() || !isIdentifierChar(text[after]));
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

    // The name ends at the parameter list: the first "(" outside template
    // arguments, or the one after an operator's symbol.
    size_t end = text.size();
    size_t operatorPos = std::string::npos;
    int angles = 0;
    int parens = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (angles == 0 && parens == 0 && isOperatorAt(text, i)) {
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
        } else if (c == '(') {
            if (angles == 0 && parens == 0) {
                end = i;
                break;
            }
            ++parens;
        } else if (c == ')' && parens > 0) {
            --parens;
        }
    }

    // The return type and specifiers end at the last blank outside template
    // arguments; template arguments are left out of the name.
    const size_t head = operatorPos == std::string::npos ? end : operatorPos;
    size_t start = 0;
    angles = 0;
    for (size_t i = 0; i < head; ++i) {
        if (text[i] == '<') {
            ++angles;
        } else if (text[i] == '>' && angles > 0) {
            --angles;
        } else if (text[i] == ' ' && angles == 0) {
            start = i + 1;
        }
    }
    std::string name;
    angles = 0;
    for (size_t i = start; i < head; ++i) {
        if (text[i] == '<') {
            ++angles;
        } else if (text[i] == '>' && angles > 0) {
            --angles;
        } else if (angles == 0) {
            name += text[i];
        }
    }
    name += text.substr(head, end - head);
    return name.empty() ? text : name;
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
