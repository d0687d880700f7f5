#include "downloader/detail/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "downloader/detail/FileUtil.h"
#include "pulib/NetUtil.h"
#include "pulib/WindowsInclude.h"

namespace DOWNLOADER {

namespace {

constexpr size_t kLogBufferStep = 1024;

// The printf text of format and args, without the user information of any
// URL in it (a URL's user information may hold a password); false when the
// arguments do not format.
bool formatted(const char* format, va_list args, std::string& text) {
    std::vector<char> buffer(kLogBufferStep);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int needed = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        if (needed < 0) {
            return false;
        }
        if (static_cast<size_t>(needed) < buffer.size()) {
            break;
        }
        // Grow in whole steps until the text and its terminator fit.
        const size_t steps = static_cast<size_t>(needed) / kLogBufferStep + 1;
        buffer.resize(steps * kLogBufferStep);
    }
    text = PULIB::TextWithoutUrlUserInfo(buffer.data());
    return true;
}

}  // namespace

std::string formatLogText(const char* format, ...) {
    if (format == nullptr) {
        return std::string();
    }
    va_list args;
    va_start(args, format);
    std::string text;
    static_cast<void>(formatted(format, args, text));
    va_end(args);
    return text;
}

void writeLog(const LogSink& sink, const char* format, ...) {
    if (format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    // libcurl's own lines (such as the URL of a redirect) included.
    std::string text;
    const bool ok = formatted(format, args, text);
    va_end(args);
    if (!ok) {
        return;
    }
    OutputDebugStringW(utf8ToWide(text).c_str());
    if (sink) {
        try {
            sink(text);
        } catch (...) {
            // A sink that throws loses its line; the download goes on.
        }
    }
}

}  // namespace DOWNLOADER
