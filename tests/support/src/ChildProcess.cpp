/*
 * Starts a program with posix_spawn from copied arguments and an edited copy of the test's
 * environment, with standard input from /dev/null and output and errors sent to files or
 * /dev/null. hasEnded() polls waitpid without blocking and reaps the child once, remembering that
 * it ended and its exit code. waitForExit() repeats that poll until the deadline, and the
 * destructor kills and reaps a child that still runs.
 */
#include "halvorin_test/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace halvorin_test {

namespace {

// The test's environment with the changes applied, as "NAME=value" texts.
std::vector<std::string> ChildEnvironment(const ChildProcess::Options& options) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // A name set by the options is dropped here and appended below with its new value, so the
        // child never sees it twice; names in unset are dropped the same way. An entry without '='
        // uses its whole text as the name.
        bool replaced = options.environment.count(name) != 0;
        for (const std::string& unset : options.unset) {
            replaced = replaced || unset == name;
        }
        if (!replaced) {
            result.push_back(text);
        }
    }
    for (const auto& [name, value] : options.environment) {
        result.push_back(name + "=" + value);
    }
    return result;
}

std::string OrDevNull(const std::filesystem::path& path) {
    return path.empty() ? std::string("/dev/null") : path.string();
}

}  // namespace

ChildProcess::ChildProcess(const Options& options) {
    if (options.arguments.empty()) {
        return;
    }
    // argv and envp point into these local copies, which must live until posix_spawn returns;
    // options stays const.
    std::vector<std::string> arguments = options.arguments;
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = ChildEnvironment(options);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    const std::string output = OrDevNull(options.output);
    const std::string errors = OrDevNull(options.errors);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The output files are created or truncated with mode 0644 before the program runs.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // argv[0] is taken as a path as it stands, since posix_spawn does not search PATH. On failure
    // pid_ goes back to -1, so started() reports false.
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !hasEnded()) {
        kill(SIGKILL);
        int status = 0;
        // Retries when a signal interrupts waitpid, so the killed child is reaped.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

bool ChildProcess::hasEnded() {
    if (pid_ <= 0 || ended_) {
        return ended_;
    }
    int status = 0;
    pid_t done = 0;
    do {
        // WNOHANG returns 0 while the child runs. A reaped child cannot be waited for again, which
        // is why ended_ and exitCode_ keep the result.
        done = ::waitpid(pid_, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == pid_) {
        ended_ = true;
        // A child ended by a signal gets -1, the same value as a child that still runs.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return ended_;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout,
                               const std::function<void()>& whileWaiting) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!hasEnded()) {
        // A child that never started cannot end, so this returns false at once instead of waiting
        // out the timeout.
        if (pid_ <= 0 || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        if (whileWaiting) {
            // whileWaiting takes the place of the 5 ms sleep, so it sets the pace of the polling.
            whileWaiting();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

void ChildProcess::kill(int signal) {
    // An ended child is not signalled, because its pid was reaped and may already belong to
    // another process.
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, signal);
    }
}

}  // namespace halvorin_test
