// The plug-ins a script calls: lib<Name>.so in the plug-in folder, loaded on
// the first call. As the installer does, a plug-in that has registered no
// callback (RegisterPluginCallback) is unloaded when its last running call
// returns; one that has stays loaded until the process ends, and its callbacks
// hear NSPIM_UNLOAD when the script is over.
//
// Thread-safe. No lock is held while a plug-in function or callback runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "nsis/pluginapi.h"
#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

namespace nsis_host {

class Transcript;

class Plugins {
public:
    Plugins(std::filesystem::path folder, Transcript& transcript);
    // Plug-ins that are still loaded stay loaded: their threads may outlive
    // the script.
    ~Plugins() = default;
    Plugins(const Plugins&) = delete;
    Plugins& operator=(const Plugins&) = delete;

    // Finds `exportName` in plug-in `name`, loading it when needed, and counts
    // a running call until end(). Null (with `error` set) when the library or
    // the export is missing; nothing is then counted.
    [[nodiscard]] nsis::PluginFunction begin(const std::string& name, const std::string& exportName,
                                             std::string& error);
    // Ends a call begun with begin(); may unload the plug-in.
    void end(const std::string& name);

    // ExecuteCodeSegment's sibling: 0 registered, 1 already registered, -1 when
    // `module` is no loaded plug-in.
    [[nodiscard]] int registerCallback(HMODULE module, nsis::NSISPLUGINCALLBACK callback);

    // Sends NSPIM_UNLOAD to every registered callback, once.
    void notifyUnload();

private:
    struct Plugin {
        void* handle = nullptr;
        uintptr_t base = 0;  // the HMODULE that the plug-in knows itself by
        int runningCalls = 0;
        std::vector<nsis::NSISPLUGINCALLBACK> callbacks;
    };

    const std::filesystem::path folder_;
    Transcript& transcript_;
    PULIB::Mutex mutex_;
    std::map<std::string, Plugin> loaded_ GUARDED_BY(mutex_);
    bool unloadNotified_ GUARDED_BY(mutex_) = false;
};

}  // namespace nsis_host
