// The loader's part of a Windows DLL: calls the library's DllMain with its own
// module handle when the shared object is loaded and unloaded. Compiled into
// the shared library itself (not into the stand-in archive), last in link
// order, so that the library's own static objects exist before DllMain runs.
#include <dlfcn.h>

#include "windows.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved);

namespace {

HINSTANCE OwnModule() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&OwnModule), &info)) {
        return nullptr;
    }
    return static_cast<HINSTANCE>(info.dli_fbase);
}

__attribute__((constructor)) void OnLoad() { DllMain(OwnModule(), DLL_PROCESS_ATTACH, nullptr); }

__attribute__((destructor)) void OnUnload() {
    DllMain(OwnModule(), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
