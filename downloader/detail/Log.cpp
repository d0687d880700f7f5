#include "downloader/detail/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "downloader/detail/FileUtil.h"
#include "downloader/detail/UrlText.h"
#include "pulib/WindowsInclude.h"

namespace DOWNLOADER {

namespace {
constexpr size_t kLogBufferStep = 1024;
}

void writeLog(const LogSink& sink, const char* format, ...) {
    if (format == nullptr) {
        return;
    }
    std::vector<char> buffer(kLogBufferStep);
    for (;;) {
        va_list args;
        va_start(args, format);
        const int needed = std::vsnprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (needed < 0) {
            return;
        }
        if (static_cast<size_t>(needed) < buffer.size()) {
            break;
        }
        // Grow in whole steps until the text and its terminator fit.
        const size_t steps = static_cast<size_t>(needed) / kLogBufferStep + 1;
        buffer.resize(steps * kLogBufferStep);
    }
    // A URL's user information may hold a password: no line carries it,
    // libcurl's own lines (such as the URL of a redirect) included.
    const std::string text = withoutUrlUserInfo(buffer.data());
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
