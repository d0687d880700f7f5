// The launcher that the fake package installs as "Launcher.exe": it records
// each start (working folder and arguments) in "launcher-runs.log" beside
// itself, says so on its standard output, and exits with 0.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::path(".") : self.parent_path();
    std::string line = "started cwd=" + std::filesystem::current_path(error).string() + " args=";
    for (int i = 1; i < argc; ++i) {
        line += (i > 1 ? " " : "") + std::string(argv[i]);
    }
    std::ofstream(folder / "launcher-runs.log", std::ios::app) << line << "\n";
    std::cout << "Launcher.exe " << line << std::endl;
    return 0;
}
