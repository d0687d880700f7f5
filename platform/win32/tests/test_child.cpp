// A child program for the stand-in's process tests:
//   test_child record <file>         writes its folder and argv to <file>, NUL-separated
//   test_child wait                  runs until it is killed
//   test_child exit <code>           ends with that exit code
//   test_child regset <name> <n>     sets n values <name>0.. under HKCU\Software\HalvorinTest
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "windows.h"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "record" && argc > 2) {
        char folder[PATH_MAX] = {};
        if (!::getcwd(folder, sizeof(folder))) {
            return 2;
        }
        std::ofstream out(std::string(argv[2]) + ".tmp", std::ios::binary);
        out << folder << '\0';
        for (int i = 0; i < argc; ++i) {
            out << argv[i] << '\0';
        }
        out.close();
        // Renamed into place, so a reader never sees half a record.
        return std::rename((std::string(argv[2]) + ".tmp").c_str(), argv[2]) == 0 ? 0 : 2;
    }
    if (mode == "wait") {
        for (;;) {
            ::pause();
        }
    }
    if (mode == "exit" && argc > 2) {
        return std::atoi(argv[2]);
    }
    if (mode == "regset" && argc > 3) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\HalvorinTest", 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
            return 3;
        }
        const int count = std::atoi(argv[3]);
        for (int i = 0; i < count; ++i) {
            const std::string name = argv[2] + std::to_string(i);
            const std::wstring wide(name.begin(), name.end());
            const DWORD value = static_cast<DWORD>(i);
            if (RegSetValueExW(key, wide.c_str(), 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&value),
                               sizeof(value)) != ERROR_SUCCESS) {
                return 4;
            }
        }
        RegCloseKey(key);
        return 0;
    }
    return 1;
}
