#pragma once

#include "downloader/DownloaderExport.h"

namespace DOWNLOADER {

// A manual-reset event: once set it stays set until unset, and every waiter
// wakes. A caller may hand one to a Downloader as its stop signal.
//
// Safe to use from any thread. Not copyable.
class DOWNLOADER_API Event {
public:
    explicit Event(bool initial = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Sets the flag and wakes every thread waiting in wait().
    void set();
    void unset();
    bool isSetted() const;
    // True at once when set; otherwise waits until it is set or ms milliseconds
    // (steady clock) have passed, and returns the flag. ms <= 0 only reads it.
    bool wait(int ms);

private:
    struct State;
    State* state_;
};

}  // namespace DOWNLOADER
