// The peer program (win32_peer) as a child process of a test, with a pipe to
// its standard input and one from its standard output. The peer prints one
// line when it is ready and ends when its input closes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace win32_test {

class PeerProcess {
public:
    // Starts `win32_peer <arguments...>`; check pid() > 0.
    explicit PeerProcess(const std::vector<std::string>& arguments);
    // Closes the input and waits for the end; a peer that does not end is killed.
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The next line the peer printed, without its line end; empty when none
    // came within the time-out or the output ended.
    std::string readLine(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // The number of a ready line "<mode> <number>", or 0 when the next line is
    // not one (within the time-out).
    uint64_t readReadyNumber(const std::string& mode);

    // Asks the peer to end by closing its input.
    void closeInput();
    void kill(int signal);
    // Waits for the end: the exit code, or -1 when it ended by a signal.
    int waitForExit();

    enum class Ending {
        CLOSE_INPUT,  // the peer ends itself
        KILL,         // SIGKILL: nothing of the peer runs any more
    };
    // Ends the peer that way and waits for it.
    void end(Ending how);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
    bool reaped_ = false;
};

}  // namespace win32_test
