// The launcher package that the online install downloads and runs silently:
//   package --silent=1 --source=downloader --install_path="<folder>" --updater_hwnd=<n>
// It prints the arguments it received, reports its progress to the window <n>
// as WM_COPYDATA (dwData 1, a 32-bit percentage): 20, 40, 60, 80, then 150,
// which the window caps, then writes the launcher that it carries (its
// resource "LAUNCHER") into the install folder as "Launcher.exe". It ends
// with the exit code in $HALVORIN_FAKE_PACKAGE_EXIT_CODE (default 0).
// The environment can make it slow or leave the launcher out:
//   HALVORIN_FAKE_PACKAGE_HOLD=<file>  after its progress, creates
//       "<file>.held" and waits until <file> exists (at most two minutes)
//   HALVORIN_FAKE_PACKAGE_NO_LAUNCHER=1  writes no launcher
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "windows.h"

namespace {

constexpr char kInstallPath[] = "--install_path=";
constexpr char kUpdaterWindow[] = "--updater_hwnd=";
constexpr ULONG_PTR kProgressTag = 1;
constexpr auto kLongestHold = std::chrono::minutes(2);
constexpr auto kHoldPoll = std::chrono::milliseconds(20);

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool WriteLauncher(const std::string& folder) {
    HRSRC resource = FindResourceW(nullptr, L"LAUNCHER", MAKEINTRESOURCEW(10));
    if (resource == nullptr) {
        std::cerr << "package: no launcher inside" << std::endl;
        return false;
    }
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
    const DWORD size = SizeofResource(nullptr, resource);
    const std::string target = folder + "/Launcher.exe";
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes, size);
    out.close();
    if (!out || ::chmod(target.c_str(), 0755) != 0) {
        std::cerr << "package: cannot write " << target << std::endl;
        return false;
    }
    return true;
}

void SendProgress(HWND window, int32_t percent) {
    COPYDATASTRUCT data{};
    data.dwData = kProgressTag;
    data.cbData = sizeof(percent);
    data.lpData = &percent;
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                            SMTO_BLOCK | SMTO_ABORTIFHUNG, 5000, &result) == 0) {
        std::cerr << "package: progress " << percent << " not delivered, error " << GetLastError()
                  << std::endl;
    }
}

// Signals that it holds, then waits for the release file to appear.
void Hold(const std::filesystem::path& release) {
    std::ofstream(release.string() + ".held").close();
    const auto deadline = std::chrono::steady_clock::now() + kLongestHold;
    while (!std::filesystem::exists(release) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kHoldPoll);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    uint64_t window = 0;
    std::cout << "package arguments:";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        std::cout << " [" << argument << "]";
        if (StartsWith(argument, kInstallPath)) {
            folder = argument.substr(sizeof(kInstallPath) - 1);
        } else if (StartsWith(argument, kUpdaterWindow)) {
            window = std::strtoull(argument.c_str() + sizeof(kUpdaterWindow) - 1, nullptr, 10);
        }
    }
    std::cout << std::endl;
    if (folder.empty()) {
        return 2;
    }
    for (const int32_t percent : {20, 40, 60, 80, 150}) {
        SendProgress(reinterpret_cast<HWND>(static_cast<uintptr_t>(window)), percent);
    }
    if (const char* release = std::getenv("HALVORIN_FAKE_PACKAGE_HOLD")) {
        Hold(release);
    }
    if (std::getenv("HALVORIN_FAKE_PACKAGE_NO_LAUNCHER") == nullptr && !WriteLauncher(folder)) {
        return 2;
    }
    const char* exitCode = std::getenv("HALVORIN_FAKE_PACKAGE_EXIT_CODE");
    return exitCode != nullptr ? std::atoi(exitCode) : 0;
}
