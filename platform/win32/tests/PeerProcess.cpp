/*
 * Runs the peer program as a child process with its standard input and output on pipes. The
 * constructor spawns the child and keeps the parent ends: input_ to write to it, output_ to read
 * from it. readLine assembles lines from output_ in buffered_, and readReadyNumber parses one of
 * them. Closing input asks the peer to end; kill and waitForExit end and reap it, and reaped_
 * keeps the destructor from waiting again for a reaped pid.
 */
#include "PeerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "halvorin_test/Wait.h"

// The parent's environment, handed unchanged to the child.
extern char** environ;

namespace win32_test {

PeerProcess::PeerProcess(const std::vector<std::string>& arguments) {
    int toPeer[2] = {-1, -1};
    int fromPeer[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe ends out of the child; the dup2 actions below still give it stdin
    // and stdout, since dup2 clears that flag on the copy. If pipe creation fails the object keeps
    // pid_ at -1.
    if (::pipe2(toPeer, O_CLOEXEC) != 0 || ::pipe2(fromPeer, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<std::string> argv = {WIN32_PEER_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (auto& argument : argv) {
        // These pointers point into argv's strings, which stay alive until posix_spawn below has
        // returned.
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toPeer[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromPeer[1], STDOUT_FILENO);
    if (::posix_spawn(&pid_, WIN32_PEER_PATH, &actions, nullptr, pointers.data(), environ) != 0) {
        // On a failed spawn pid_ is -1, so kill, waitForExit and the destructor leave the process
        // alone.
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(toPeer[0]);
    ::close(fromPeer[1]);
    input_ = toPeer[1];
    output_ = fromPeer[0];
}

PeerProcess::~PeerProcess() {
    closeInput();
    if (pid_ > 0 && !reaped_) {
        int status = 0;
        // Polls without blocking for up to 30 seconds; any non-zero waitpid result, a reaped pid
        // or an error, counts as ended.
        const bool ended = halvorin_test::WaitFor(
            [&] { return ::waitpid(pid_, &status, WNOHANG) != 0; }, std::chrono::seconds(30));
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    if (output_ >= 0) {
        ::close(output_);
    }
}

std::string PeerProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // buffered_ can hold more than one line from an earlier read; the first one is returned
        // before any new read.
        const auto end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // An empty string means no line: no output pipe, or the deadline has passed.
        if (output_ < 0 || left.count() <= 0) {
            return {};
        }
        pollfd wait{output_, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            // A time-out or interrupted poll loops back, and the deadline check above then ends
            // the wait.
            continue;
        }
        char chunk[256];
        const ssize_t got = ::read(output_, chunk, sizeof(chunk));
        // End of file or a read error: the peer closed its output.
        if (got <= 0) {
            return {};
        }
        buffered_.append(chunk, static_cast<size_t>(got));
    }
}

uint64_t PeerProcess::readReadyNumber(const std::string& mode) {
    const std::string line = readLine();
    const std::string prefix = mode + " ";
    // Accepts only "<mode> " followed by one or more digits: "caller 4660" gives 4660, while
    // "caller " or "caller 12x" gives 0.
    if (line.rfind(prefix, 0) != 0 || line.size() == prefix.size() ||
        line.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
        return 0;
    }
    return std::stoull(line.substr(prefix.size()));
}

void PeerProcess::end(Ending how) {
    if (how == Ending::KILL) {
        kill(SIGKILL);
    } else {
        closeInput();
    }
    // Both endings reap the child, so a later IsWindow or CreateMutexW sees it gone.
    waitForExit();
}

void PeerProcess::closeInput() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
}

// A reaped pid may have been reused by another process, so no signal is sent after reaping.
void PeerProcess::kill(int signal) {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, signal);
    }
}

int PeerProcess::waitForExit() {
    if (pid_ <= 0 || reaped_) {
        return -1;
    }
    int status = 0;
    // Retries only when interrupted by a signal; any other failure leaves the loop.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Set even when waitpid failed, so the destructor does not wait for this pid again.
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace win32_test
