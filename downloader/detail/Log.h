// The downloader's log output.
#pragma once

#include <functional>
#include <string>

#if defined(__GNUC__)
#define DOWNLOADER_PRINTF_FORMAT(formatIndex, firstArg) \
    __attribute__((format(printf, formatIndex, firstArg)))
#else
#define DOWNLOADER_PRINTF_FORMAT(formatIndex, firstArg)
#endif

namespace DOWNLOADER {

using LogSink = std::function<void(const std::string&)>;

// Formats one log line with the C library's printf rules ("%lld" is 64-bit),
// removes the user information of every URL in it (PULIB::TextWithoutUrlUserInfo),
// writes it to the debugger output and then hands it to sink when one is set.
// No line end is added. A null format does nothing; the sink's exceptions are
// caught and dropped, so logging never throws into its caller.
void writeLog(const LogSink& sink, const char* format, ...) DOWNLOADER_PRINTF_FORMAT(2, 3);
// The text that writeLog would log for format and its arguments, without
// logging it; "" for a null format.
std::string formatLogText(const char* format, ...) DOWNLOADER_PRINTF_FORMAT(1, 2);

}  // namespace DOWNLOADER
