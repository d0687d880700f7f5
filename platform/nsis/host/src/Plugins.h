// The plug-ins a script calls: lib<Name>.so in the plug-in folder, loaded on
// the first call. As the installer does, a plug-in whose module has no
// callback (RegisterPluginCallback) is unloaded when its last running call
// returns; one that has stays loaded until the script is over: then every
// callback hears NSPIM_UNLOAD and every plug-in is unloaded, while the
// process lives on. The installer keeps one callback per module, of any
// module (also one that is no plug-in), and calls them in the order they came.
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
    // Plug-ins that are still loaded (unloadAll() did not run) stay loaded:
    // their threads may outlive the script.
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

    // ExecuteCodeSegment's sibling: 0 registered, 1 when `module` already has
    // a callback (this one is then not added). A module that is no plug-in is
    // accepted as the installer accepts it.
    [[nodiscard]] int registerCallback(HMODULE module, nsis::NSISPLUGINCALLBACK callback);

    // The end of the script, once: sends NSPIM_UNLOAD to every registered
    // callback, then unloads every plug-in (dlclose, which runs the
    // library's static destructors). Call it when no plug-in call runs.
    void unloadAll();

private:
    struct Plugin {
        void* handle = nullptr;
        uintptr_t base = 0;  // the HMODULE that the plug-in knows itself by
        int runningCalls = 0;
        bool registered = false;  // its module has a callback: it stays loaded
    };
    struct Registration {
        uintptr_t module = 0;
        nsis::NSISPLUGINCALLBACK callback = nullptr;
        std::string name;  // the plug-in's name, "?" for a module that is none
    };

    const std::filesystem::path folder_;
    Transcript& transcript_;
    PULIB::Mutex mutex_;
    std::map<std::string, Plugin> loaded_ GUARDED_BY(mutex_);
    std::vector<Registration> registrations_ GUARDED_BY(mutex_);  // in the order they came
    bool unloadNotified_ GUARDED_BY(mutex_) = false;
};

}  // namespace nsis_host
