// nsis-host: plays an installer script written in a subset of NSIS script
// syntax, loading the plug-ins it calls. See docs/NSIS-HOST.md.
//
//   nsis-host [options] script.nsi
//
// Exit code: 0 when the script ran to its end or Quit, 1 after a script error
// (named as file:line: reason on stderr), 2 for a bad command line, or
// whatever a plug-in passed to ExitProcess.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "nsis_host/Host.h"

namespace {

constexpr int kUsageError = 2;

const char kUsage[] =
    "usage: nsis-host [options] SCRIPT\n"
    "  --plugins DIR       folder of the plug-ins (lib<Name>.so); default: this program's folder\n"
    "  --transcript FILE   write the transcript of plug-in calls, stack and callbacks to FILE\n"
    "  --string-size N     the installer's string size in characters (default 1024)\n"
    "  --instdir PATH      $INSTDIR when the script starts\n"
    "  -DNAME[=VALUE]      define NAME; wins over the script's !define\n"
    "  -h, --help          show this text\n";

// Prints the message, then the whole usage text, and ends the process at once, so callers never
// see a return.
[[noreturn]] void UsageError(const std::string& message) {
    std::fprintf(stderr, "nsis-host: %s\n%s", message.c_str(), kUsage);
    std::exit(kUsageError);
}

std::filesystem::path ProgramFolder() {
    char buffer[PATH_MAX] = {};
    // The buffer starts zeroed and readlink may fill at most one byte less than its size, so the
    // path always ends in a terminator; on failure, where length is -1, the current folder is
    // used.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::filesystem::path(buffer).parent_path() : std::filesystem::path(".");
}

// "--name VALUE" and "--name=VALUE" both give VALUE.
bool TakeOption(const std::string& name, int argc, char** argv, int& i, std::string& value) {
    const std::string arg = argv[i];
    // Matches the prefix NAME=, so "--string-size=2048" gives "2048" and "--plugins=" gives an
    // empty value.
    if (arg.compare(0, name.size() + 1, name + "=") == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (arg != name) {
        return false;
    }
    // A value-taking option given as the last argument cannot take the next one.
    if (i + 1 >= argc) {
        UsageError(name + " needs a value");
    }
    // Advancing i here makes main's loop skip the value, so a value such as "-x" is never read as
    // an option.
    value = argv[++i];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    nsis_host::HostOptions options;
    options.pluginFolder = ProgramFolder();
    std::string script;
    // Options may come in any order around the script; when one is repeated, the last one wins.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (TakeOption("--plugins", argc, argv, i, value)) {
            options.pluginFolder = value;
        } else if (TakeOption("--transcript", argc, argv, i, value)) {
            options.transcript = value;
        } else if (TakeOption("--instdir", argc, argv, i, value)) {
            options.instDir = value;
        } else if (TakeOption("--string-size", argc, argv, i, value)) {
            char* end = nullptr;
            const long size = std::strtol(value.c_str(), &end, 10);
            // The end check rejects text after the digits, such as "512k", and the empty check
            // rejects "--string-size=".
            if (value.empty() || *end != '\0' || size < nsis_host::Host::kMinStringSize ||
                size > nsis_host::Host::kMaxStringSize) {
                UsageError("bad string size " + value);
            }
            options.stringSize = static_cast<int>(size);
        } else if (arg.compare(0, 2, "-D") == 0 && arg.size() > 2) {
            // "-DVER=1.2" gives VER with "1.2", "-DFLAG" gives FLAG with an empty value, and
            // "-D=x" gives an empty name, which is refused. A bare "-D" fails the length test
            // above and falls to the unexpected-argument branch.
            const size_t equals = arg.find('=');
            const std::string name =
                arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            if (name.empty()) {
                UsageError("bad define " + arg);
            }
            options.defines[name] = equals == std::string::npos ? "" : arg.substr(equals + 1);
        } else if (arg.compare(0, 1, "-") == 0 || !script.empty()) {
            UsageError("unexpected argument " + arg);
        } else {
            script = arg;
        }
    }
    if (script.empty()) {
        UsageError("no script given");
    }

    nsis_host::PlayScriptAndExit(options, script);
}
