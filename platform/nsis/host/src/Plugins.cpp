/*
 * Loads plug-in libraries on demand and counts the calls running in each. A plug-in is unloaded
 * when its count returns to zero, unless a callback was registered for its module. begin() finds
 * or loads a library and adds one to its count. end() takes one away and may dlclose the library.
 * registerCallback() pins a module so it stays loaded, and unloadAll() notifies every callback
 * once and then closes every library. One mutex guards the map, the registration list and the
 * flag. dlopen, dlclose and the callbacks run outside it, so begin() looks the name up again after
 * loading.
 */
#include "Plugins.h"

#include <dlfcn.h>
#include <link.h>

#include <utility>

#include "Text.h"
#include "Transcript.h"

namespace nsis_host {

namespace {

// The module base of a loaded library, as dladdr reports it for the library's
// own code (DllMain receives the same value).
uintptr_t ModuleBase(void* handle) {
    // Asks dlinfo for the library's link map, then asks dladdr about its dynamic section to get
    // the load base. Any failed step gives 0, and registerCallback never matches a base of 0.
    link_map* map = nullptr;
    Dl_info info{};
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !dladdr(map->l_ld, &info)) {
        return 0;
    }
    return reinterpret_cast<uintptr_t>(info.dli_fbase);
}

// dlerror returns null when no error is pending; a fixed text keeps the message non-empty.
std::string LastDlError() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}

}  // namespace

Plugins::Plugins(std::filesystem::path folder, Transcript& transcript)
    : folder_(std::move(folder)), transcript_(transcript) {}

nsis::PluginFunction Plugins::begin(const std::string& name, const std::string& exportName,
                                    std::string& error) {
    error.clear();
    // For example, name "Foo" in folder /p gives /p/libFoo.so.
    const std::string path = (folder_ / ("lib" + name + ".so")).string();
    void* opened = nullptr;
    // At most two passes. The first finds an entry or, finding none with nothing opened, falls
    // through to dlopen. The second inserts the opened handle, or reuses an entry another thread
    // added meanwhile.
    while (true) {
        void* close = nullptr;
        nsis::PluginFunction function = nullptr;
        {
            PULIB::MutexLock lock(mutex_);
            auto found = loaded_.find(name);
            if (found == loaded_.end() && opened) {
                Plugin plugin;
                plugin.handle = opened;
                plugin.base = ModuleBase(opened);
                found = loaded_.emplace(name, plugin).first;
                transcript_.write("load " + name + " " + Quote(path));
                opened = nullptr;
            }
            if (found != loaded_.end()) {
                // Another thread may have loaded it meanwhile: give ours back.
                close = opened;
                Plugin& plugin = found->second;
                // Clears any stale error so that a null from dlsym is judged by this lookup alone.
                dlerror();
                function = reinterpret_cast<nsis::PluginFunction>(
                    dlsym(plugin.handle, exportName.c_str()));
                if (function) {
                    ++plugin.runningCalls;
                } else {
                    error = "plug-in " + name + " has no function " + exportName;
                    // A missing export on a plug-in with no running call and no callback, such as
                    // one loaded just now, closes it again, so a failed call leaves nothing
                    // loaded.
                    if (plugin.runningCalls == 0 && !plugin.registered) {
                        close = plugin.handle;
                        loaded_.erase(found);
                        transcript_.write("unload " + name);
                    }
                }
            }
        }
        if (close) {
            dlclose(close);
        }
        // Neither a function nor an error means the name was absent and nothing was opened yet, so
        // the loop loads it.
        if (function || !error.empty()) {
            return function;
        }
        // Loaded outside the lock: the library's DllMain runs inside dlopen.
        opened = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!opened) {
            error = "cannot load plug-in " + name + ": " + LastDlError();
            return nullptr;
        }
    }
}

void Plugins::end(const std::string& name) {
    void* unload = nullptr;
    {
        PULIB::MutexLock lock(mutex_);
        const auto found = loaded_.find(name);
        if (found == loaded_.end()) {
            return;
        }
        Plugin& plugin = found->second;
        // An unknown name, for example after unloadAll() emptied the map, returns without effect.
        if (--plugin.runningCalls == 0 && !plugin.registered) {
            unload = plugin.handle;
            loaded_.erase(found);
            transcript_.write("unload " + name);
        }
    }
    // The library's static destructors run here, outside the lock.
    if (unload) {
        dlclose(unload);
    }
}

// Matches the module handle against each plug-in's recorded base; a module that matches none is
// still registered under the name "?".
int Plugins::registerCallback(HMODULE module, nsis::NSISPLUGINCALLBACK callback) {
    PULIB::MutexLock lock(mutex_);
    const auto base = reinterpret_cast<uintptr_t>(module);
    std::string name = "?";
    for (auto& [pluginName, plugin] : loaded_) {
        if (plugin.base != 0 && plugin.base == base) {
            name = pluginName;
        }
    }
    int result = 0;
    // A module that already has a registration yields 1, and the new callback is dropped.
    for (const Registration& registration : registrations_) {
        if (registration.module == base) {
            result = 1;
        }
    }
    if (result == 0) {
        registrations_.push_back({base, callback, name});
        if (name != "?") {
            // The name was just found in loaded_ under this same lock, so this marks the existing
            // entry.
            loaded_[name].registered = true;
        }
    }
    transcript_.write("register-callback " + name + " = " + std::to_string(result));
    return result;
}

void Plugins::unloadAll() {
    std::vector<Registration> registrations;
    {
        PULIB::MutexLock lock(mutex_);
        // Any later call returns at once, so each callback hears NSPIM_UNLOAD only once.
        if (unloadNotified_) {
            return;
        }
        unloadNotified_ = true;
        // A copy, so the callbacks run in registration order without the lock held.
        registrations = registrations_;
    }
    for (const Registration& registration : registrations) {
        const UINT_PTR result = registration.callback(nsis::NSPIM_UNLOAD);
        transcript_.write("plugin-callback " + registration.name +
                          " unload = " + std::to_string(result));
    }
    std::map<std::string, Plugin> unload;
    {
        PULIB::MutexLock lock(mutex_);
        // The swap leaves loaded_ empty, so a later end() finds nothing and closes nothing twice.
        unload.swap(loaded_);
    }
    // As the installer frees them: whatever still runs in a plug-in now runs
    // in unmapped code. The line comes first, as the library's static
    // destructors run inside dlclose.
    for (const auto& [name, plugin] : unload) {
        transcript_.write("unload " + name);
        dlclose(plugin.handle);
    }
}

}  // namespace nsis_host
