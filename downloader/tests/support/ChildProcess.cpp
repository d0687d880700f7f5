/*
 * Runs a child with posix_spawn, its standard output joined to a pipe that readLine reads. Lines
 * are cut from a buffer that keeps whatever followed the last newline. wait reaps the child once
 * and caches its status, after which kill does nothing.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace downloader_test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child except the copy dup2 puts on its standard
    // output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    // The child inherits the test's environment. On failure pid_ is -1, so isStarted reports
    // false.
    if (::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), environ) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    output_ = pipeFds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (output_ >= 0) {
        ::close(output_);
    }
}

bool ChildProcess::readLine(std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (output_ < 0 || left.count() <= 0) {
            return false;
        }
        pollfd entry{output_, POLLIN, 0};
        // Waits no longer than what is left of the timeout.
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        char chunk[4096];
        const ssize_t n = ::read(output_, chunk, sizeof(chunk));
        // Zero means the output ended; a buffered tail without a newline is never returned.
        if (n <= 0) {
            return false;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

void ChildProcess::kill(int signal) {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, signal);
    }
}

int ChildProcess::wait() {
    if (pid_ <= 0) {
        return -1;
    }
    if (!reaped_) {
        int status = 0;
        // Retries when a signal interrupts waitpid.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        // A child ended by SIGKILL gives -9.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    return status_;
}

}  // namespace downloader_test
