// The NSIS host: plays an installer script written in a subset of NSIS script
// syntax and loads the plug-ins it calls, the way the installer would. The
// script language and the transcript format are described in
// docs/NSIS-HOST.md; tools/nsis-host is the program around this class.
//
// The host calls plug-in functions on the thread that calls run(). Script
// functions run on whatever thread asks for them through ExecuteCodeSegment,
// also while a plug-in call is in progress on another thread: the script lock
// is never held across a plug-in call or a Sleep, so a plug-in may block its
// calling thread on a worker that runs script code.
//
// One host runs at a time in a process, because ExecuteCodeSegment carries no
// context. At the end of the script the host tells the registered callbacks
// NSPIM_UNLOAD and unloads every plug-in, as the installer does; what a thread
// of a plug-in still asks of the host through the extra parameters after that
// is refused.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace nsis_host {

struct HostOptions {
    std::filesystem::path pluginFolder;          // where lib<Name>.so are found
    std::filesystem::path transcript;            // empty: no transcript
    int stringSize = 1024;                       // WCHAR units, with the terminator
    std::map<std::string, std::string> defines;  // win over the script's !define
    std::string instDir;                         // $INSTDIR at the start (UTF-8)
    // After unloading the plug-ins, how long to wait for the threads they
    // started to end; a thread still running then fails the run (on Windows
    // it would run in unloaded code). 0: no wait. Only for a process whose
    // other threads are all the plug-ins' (nsis-host).
    std::chrono::milliseconds threadsGrace{0};
};

class Host {
public:
    explicit Host(HostOptions options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Opens the transcript and reads the script. False on the first error,
    // which error() then names as "file:line: reason" (also in the transcript).
    [[nodiscard]] bool load(const std::filesystem::path& script);

    // Runs the function .onInit when there is one, then every section in order
    // and .onInstSuccess (or .onInstFailed after an Abort), as a silent
    // installer does, then unloads the plug-ins, and returns the exit code: 0
    // at the end, 2 when Abort or Quit ended the install, 1 after an error
    // (error() says which). Returns when the last script code has finished,
    // also code running on other threads. Call it once, after load().
    [[nodiscard]] int run();

    std::string error() const;

    // The range of string sizes a host accepts.
    static constexpr int kMinStringSize = 1;
    static constexpr int kMaxStringSize = 1 << 20;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Plays the script as the installer does, from start to end: loads and runs
// it with a threads grace of kProcessThreadsGrace, prints a script error to
// stderr ("file:line: reason"), and ends the process with the run's exit code
// without running static destructors.
inline constexpr std::chrono::milliseconds kProcessThreadsGrace{500};
[[noreturn]] void PlayScriptAndExit(const HostOptions& options,
                                    const std::filesystem::path& script);

}  // namespace nsis_host
