#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace halvorin_test {

// A program run as a child of the test, with the test's environment (plus or
// minus some variables) and its standard output and error in files. Not
// copyable; a child still running when the object goes is killed.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> arguments;              // arguments[0] is the program
        std::map<std::string, std::string> environment;  // set for the child
        std::vector<std::string> unset;                  // removed for the child
        std::filesystem::path output;                    // standard output (default: discarded)
        std::filesystem::path errors;                    // standard error (default: discarded)
    };

    explicit ChildProcess(const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when the program could not be started.
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Whether the child has ended (it is reaped then).
    bool hasEnded();
    // Waits for the end, calling `whileWaiting` between looks (for example to
    // run the test's Qt events); false when the deadline passed first.
    bool waitForExit(std::chrono::milliseconds timeout,
                     const std::function<void()>& whileWaiting = {});
    // The exit code once ended; -1 when a signal ended it or it still runs.
    int exitCode() const { return exitCode_; }
    // Sends the signal (SIGKILL when none is named).
    void kill(int signal = 9);

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int exitCode_ = -1;
};

}  // namespace halvorin_test
