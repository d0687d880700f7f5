// Running a download's companion task on a thread of its own.
#pragma once

#include <exception>
#include <functional>
#include <future>
#include <utility>

#include "downloader/detail/Log.h"

namespace DOWNLOADER {

// Runs body as an asynchronous task on a thread of its own and returns its
// future. An exception that body throws is logged to errorOutput with name and
// ends the task; when no thread can be made, the failure is logged and the
// future is invalid.
inline std::future<void> launchTaskThread(const char* name, const LogSink& errorOutput,
                                          std::function<void()> body) {
    auto guarded = [name, &errorOutput, body = std::move(body)] {
        try {
            body();
        } catch (const std::exception& e) {
            writeLog(errorOutput, "[downloader] %s task failed: %s.", name, e.what());
        } catch (...) {
            writeLog(errorOutput, "[downloader] %s task failed.", name);
        }
    };
    try {
        return std::async(std::launch::async, std::move(guarded));
    } catch (const std::exception& e) {
        writeLog(errorOutput, "[downloader] %s task not started: %s.", name, e.what());
        return {};
    }
}

}  // namespace DOWNLOADER
