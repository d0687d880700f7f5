// The plug-in played by nsis-host in a child process, as the installer runs
// it: one run of a script with its own home folder, transcript and output.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "halvorin_test/ChildProcess.h"

namespace e2e {

inline const std::filesystem::path kScripts = HALVORIN_E2E_SCRIPTS;
inline const std::filesystem::path kPluginFolder = HALVORIN_PLUGIN_DIR;
// Folders of plug-in variants that fail their start-up.
inline const std::filesystem::path kBrokenPlugins = HALVORIN_E2E_PLUGINS;
// The plug-in beside HalvorinDriver, which plays the user of its window.
inline const std::filesystem::path kDrivenPlugins = HALVORIN_E2E_DRIVEN_PLUGINS;

class PluginRun {
public:
    struct Options {
        Options(std::string scriptName, std::vector<std::string> defineList = {})
            : script(std::move(scriptName)), defines(std::move(defineList)) {}

        std::string script;                // a file of tests/e2e/scripts
        std::vector<std::string> defines;  // "NAME=value"
        std::filesystem::path plugins = kPluginFolder;
        // The program that plays the script, with nsis-host's options; the
        // installer's folder is this program's.
        std::filesystem::path host = HALVORIN_NSIS_HOST;
        int stringSize = 0;  // 0: the host's default
        // Set for the run beside the test's own environment.
        std::map<std::string, std::string> environment;
    };

    // Starts nsis-host on the script; everything it writes goes below
    // `folder`, which is also the home folder of the run.
    PluginRun(const std::filesystem::path& folder, const Options& options);

    // Waits for the end, calling `whileWaiting` meanwhile; false when the
    // deadline passed first.
    bool finish(std::chrono::milliseconds timeout = std::chrono::seconds(90),
                const std::function<void()>& whileWaiting = {});
    halvorin_test::ChildProcess& process() { return *process_; }
    int exitCode() const { return process_->exitCode(); }

    std::vector<std::string> transcript() const;
    // The DetailPrint texts, in order.
    std::vector<std::string> details() const;
    std::string output() const;
    std::string errors() const;
    // The plug-in's log file below the home folder (<home>/TQR/<channel>/log),
    // empty when there is none.
    std::filesystem::path logFile() const;
    std::string log() const;
    const std::filesystem::path& home() const { return home_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path home_;
    std::unique_ptr<halvorin_test::ChildProcess> process_;
};

// The country service on loopback, answering every lookup with "KR", and a
// service-table file that points the plug-in at it (the installer's windows
// look the country up when they start). Set HALVORIN_SERVICE_TABLES to
// tablesFile() for the runs.
class CountryServer {
public:
    explicit CountryServer(const std::filesystem::path& folder);
    ~CountryServer();
    CountryServer(const CountryServer&) = delete;
    CountryServer& operator=(const CountryServer&) = delete;

    const std::filesystem::path& tablesFile() const { return tablesFile_; }
    // The lookups answered so far.
    int requests() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    std::filesystem::path tablesFile_;
};

// The product name of the built-in initialisation file: the window title in
// English and the name in the single-instance mutexes.
std::string ProductName();
// Its channel name, which names the per-user folder and the uninstall key.
std::string ChannelName();

// The lines of a transcript that tell the plug-in's part: its calls and
// returns, what it pushed, the callbacks it ran and registered, and the exit.
std::vector<std::string> PluginEvents(const std::vector<std::string>& transcript);

}  // namespace e2e
