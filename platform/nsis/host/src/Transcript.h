// The host's transcript: one line per event, each written to the file with a
// single write(2) as it happens, so that every line written before a plug-in
// ends the process (ExitProcess inside a call) is on disk.
//
// Safe to use from any thread; lines from two threads never mix.
#pragma once

#include <filesystem>
#include <string>

#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

namespace nsis_host {

class Transcript {
public:
    Transcript() = default;
    ~Transcript();
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // Creates or truncates the file. False (with `error` set) when it cannot.
    [[nodiscard]] bool open(const std::filesystem::path& path, std::string& error);

    // Appends one line (the newline is added). Does nothing when no file is open.
    void write(const std::string& line);

private:
    PULIB::Mutex mutex_;
    int fd_ GUARDED_BY(mutex_) = -1;
};

}  // namespace nsis_host
