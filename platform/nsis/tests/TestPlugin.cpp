// NsTest: the plug-in that the host's tests load (libNsTest.so). Each export
// uses one part of the plug-in interface the way a real plug-in does.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nsis/pluginapi.h"

namespace {

HMODULE gModule = nullptr;
// Calls of Count since the library was loaded.
int gCount = 0;

std::wstring PopText() {
    std::vector<WCHAR> text(static_cast<size_t>(nsis::hoststringsize()) + 1, 0);
    if (nsis::popstring(text.data()) != 0) {
        return std::wstring();
    }
    return std::wstring(text.data());
}

UINT_PTR OnHostMessage(nsis::NSPIM message) { return message == nsis::NSPIM_UNLOAD ? 7 : 0; }
UINT_PTR OnHostMessageAgain(nsis::NSPIM message) { return message == nsis::NSPIM_UNLOAD ? 8 : 0; }
UINT_PTR OnForeignMessage(nsis::NSPIM message) { return message == nsis::NSPIM_UNLOAD ? 9 : 0; }

// A module handle that names no plug-in.
const HMODULE kForeignModule = reinterpret_cast<HMODULE>(uintptr_t{0x10000});

// The thread that KeepThread starts; it runs this library's code until told
// to stop. Never destroyed: a thread left running must not end the process
// through std::thread's destructor when the library is unloaded.
std::atomic<bool> gStopThread{false};
std::thread* gThread = nullptr;

void ThreadBody() {
    while (!gStopThread.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Stops the thread before the host unloads the library, as a sound plug-in does.
UINT_PTR StopThreadOnUnload(nsis::NSPIM message) {
    if (message == nsis::NSPIM_UNLOAD && gThread != nullptr) {
        gStopThread = true;
        gThread->join();
    }
    return 0;
}

UINT_PTR IgnoreMessage(nsis::NSPIM) { return 0; }

// Writes `text` into variable `index` of the block, as plug-ins do.
void SetVariable(WCHAR* variables, int string_size, int index, const std::wstring& text) {
    WCHAR* slot = variables + static_cast<size_t>(index) * static_cast<size_t>(string_size);
    const size_t length = std::min(text.size(), static_cast<size_t>(string_size - 1));
    std::copy(text.begin(), text.begin() + static_cast<long>(length), slot);
    slot[length] = 0;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        gModule = instance;
    }
    return TRUE;
}

// Pops a count n, then n texts; pushes them joined by "|" in the order popped.
NSIS_EXPORT void Join(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                      nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    const int count = nsis::popint();
    std::wstring joined;
    for (int i = 0; i < count; ++i) {
        joined += (i ? L"|" : L"") + PopText();
    }
    nsis::pushstring(joined.c_str());
}

// Pops a text and pushes it back.
NSIS_EXPORT void Echo(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                      nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    nsis::pushstring(PopText().c_str());
}

// Pushes a text of n "x" (n popped), which the interface cuts to the string size.
NSIS_EXPORT void Repeat(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                        nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    const int count = nsis::popint();
    nsis::pushstring(std::wstring(static_cast<size_t>(count > 0 ? count : 0), L'x').c_str());
}

// Pushes the string size the host passed.
NSIS_EXPORT void StringSize(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                            nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    nsis::pushint(string_size);
}

// Pushes how often it ran since the library was loaded.
NSIS_EXPORT void Count(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                       nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    nsis::pushint(++gCount);
}

// Asks to stay loaded; pushes RegisterPluginCallback's result.
NSIS_EXPORT void Register(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                          nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    nsis::pushint(extra->RegisterPluginCallback(gModule, &OnHostMessage));
}

// Registers a second, different callback for this module; pushes the result.
NSIS_EXPORT void RegisterAgain(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                               nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    nsis::pushint(extra->RegisterPluginCallback(gModule, &OnHostMessageAgain));
}

// Registers a callback for a module that is no plug-in; pushes the result.
NSIS_EXPORT void RegisterForeign(HWND, int string_size, WCHAR* variables,
                                 nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    nsis::pushint(extra->RegisterPluginCallback(kForeignModule, &OnForeignMessage));
}

// Pushes the installer's flags as "error silent version" ("none" without
// flags).
NSIS_EXPORT void Flags(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                       nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    const nsis::exec_flags_t* flags = extra->exec_flags;
    nsis::pushstring(flags ? (std::to_wstring(flags->exec_error) + L" " +
                              std::to_wstring(flags->silent) + L" " +
                              std::to_wstring(flags->plugin_api_version))
                                 .c_str()
                           : L"none");
}

// Raises the installer's error flag.
NSIS_EXPORT void RaiseError(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                            nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    if (extra->exec_flags) {
        extra->exec_flags->exec_error = 1;
    }
}

// Pops a text and writes it into $9.
NSIS_EXPORT void SetNine(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                         nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    SetVariable(variables, string_size, nsis::INST_0 + 9, PopText());
}

// Pops a function address and a text, writes the text into $9 from a worker
// thread, which then runs the function; pushes what $8 holds afterwards.
NSIS_EXPORT void SetNineAndCallBack(HWND, int string_size, WCHAR* variables,
                                    nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    const int address = nsis::popint();
    const std::wstring text = PopText();
    std::thread worker([&] {
        SetVariable(variables, string_size, nsis::INST_0 + 9, text);
        static_cast<void>(extra->ExecuteCodeSegment(address - 1, nullptr));
    });
    worker.join();
    nsis::pushstring(variables + static_cast<size_t>(nsis::INST_0 + 8) * string_size);
}

// Pops "stop" or "run", stays loaded and starts a thread that runs this
// library's code: with "stop" its unload callback stops the thread, with
// "run" the callback ignores the message and the thread runs on. Pushes
// RegisterPluginCallback's result.
NSIS_EXPORT void KeepThread(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                            nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    const bool stop = PopText() == L"stop";
    nsis::pushint(
        extra->RegisterPluginCallback(gModule, stop ? &StopThreadOnUnload : &IgnoreMessage));
    if (gThread == nullptr) {
        gThread = new std::thread(ThreadBody);
        if (!stop) {
            gThread->detach();
        }
    }
}

// Pops a function address and runs that function on this thread; pushes
// ExecuteCodeSegment's result.
NSIS_EXPORT void CallBack(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                          nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    const int address = nsis::popint();
    nsis::pushint(extra->ExecuteCodeSegment(address - 1, nullptr));
}

// Runs the function at `address` through the extra parameters that the last
// call recorded, as a plug-in thread may do at any time; called by the tests
// directly, also after the host has gone.
extern "C" __attribute__((visibility("default"))) int CallBackRecorded(int address) {
    return nsis::hostextra() ? nsis::hostextra()->ExecuteCodeSegment(address - 1, nullptr) : -1;
}

// Pops a function address and runs that function on a worker thread while
// this thread waits for it, as a plug-in's event loop would; pushes
// ExecuteCodeSegment's result.
NSIS_EXPORT void CallBackFromWorker(HWND, int string_size, WCHAR* variables,
                                    nsis::stack_t** stacktop, nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    const int address = nsis::popint();
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int result = -1;
    std::thread worker([&] {
        const int value = extra->ExecuteCodeSegment(address - 1, nullptr);
        std::lock_guard<std::mutex> lock(mutex);
        result = value;
        finished = true;
        done.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!done.wait_for(lock, std::chrono::seconds(60), [&] { return finished; })) {
            std::fprintf(stderr, "NsTest: the worker's callback never finished\n");
            std::abort();
        }
    }
    worker.join();
    nsis::pushint(result);
}

// Pops an exit code, pushes "exiting" and ends the process inside the call.
NSIS_EXPORT void Exit(HWND, int string_size, WCHAR* variables, nsis::stack_t** stacktop,
                      nsis::extra_parameters* extra) {
    nsis::recordhost(string_size, variables, stacktop, extra);
    const int code = nsis::popint();
    nsis::pushstring(L"exiting");
    ExitProcess(static_cast<UINT>(code));
}
