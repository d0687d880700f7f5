// A child program whose standard output the test reads line by line.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace downloader_test {

// Starts argv[0] with argv (standard error inherited). The destructor kills
// the child when it still runs and reaps it. Not copyable.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool isStarted() const { return pid_ > 0; }
    // The next line of output without its line end; false at the end of the
    // output or when none came within timeout.
    bool readLine(std::string& line, std::chrono::milliseconds timeout);
    void kill(int signal);
    // Waits for the end: the exit status, or minus the signal that ended it.
    int wait();

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffer_;
    bool reaped_ = false;
    int status_ = 0;
};

}  // namespace downloader_test
