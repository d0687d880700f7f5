// halvorin-download: downloads one URL to a file with the downloader library,
// printing progress and the result. Used by the peer benchmark and the
// downloader's kill-and-resume tests; a person can use it too.
//
//   halvorin-download [options] URL OUTPUT
//
// Output on stdout, one record a line:
//   progress <downloaded> <total>     every 50 ms once the size is known
//   speed <bytes per second>          when it changes
//   result <code> <name>              at the end
//   seconds <wall time>  peak_rss_kib <peak resident memory>
// The exit status is the result code (0: success; 11, ALREADY_DOWNLOADING:
// another download holds OUTPUT). SIGINT and SIGTERM stop the download, which
// keeps its resume index.
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "downloader/Downloader.h"

namespace {

using namespace DOWNLOADER;

// Set by the signal handler and polled by main's wait loop; the handler does nothing but this
// atomic store.
std::atomic<bool> gInterrupted{false};

void onSignal(int) { gInterrupted = true; }

const char kUsage[] =
    "usage: halvorin-download [options] URL OUTPUT\n"
    "  --slice POLICY       auto | size:BYTES | count:N | direct (default auto)\n"
    "  --threads N          transfers at once (default 1)\n"
    "  --cache BYTES        write cache shared by the transfers (default 20971520)\n"
    "  --speed BYTES        speed limit in bytes per second (default none)\n"
    "  --ca FILE            CA bundle (default: the machine's store)\n"
    "  --hash TYPE:HEX      expected hash; TYPE md5 | crc32 | sha1 | sha256 | xxh3\n"
    "  --retries N          extra attempts of the file-information request\n"
    "  --connect-timeout MS, --timeout MS\n"
    "  --doh URL            a DNS-over-HTTPS resolver (repeatable)\n"
    "  --header NAME:VALUE  an extra request header (repeatable; replaces the defaults)\n"
    "  --quiet              no progress or speed lines\n"
    "  --log                the library's log lines on stderr\n";

// Defaults match the usage text; speed -1 stands for its "none".
struct Options {
    std::string url;
    std::string output;
    SlicePolicy policy = SLICE_POLICY_AUTO;
    int64_t policyValue = 0;
    int threads = 1;
    int cache = 20971520;
    int speed = -1;
    std::string caPath;
    HashType hashType = HASH_TYPE_MD5;
    std::string hash;
    int retries = 1;
    int connectTimeout = 0;
    int timeout = 0;
    std::vector<std::string> doh;
    std::multimap<std::string, std::string> headers;
    bool quiet = false;
    bool log = false;
};

// Accepts only a whole base-10 string: "12" passes, while "12k" and "" fail.
bool parseNumber(const char* text, int64_t& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0';
}

// A name without a colon gets value "0", so "direct" sets policyValue 0 and "size:1048576" sets
// SLICE_POLICY_SIZE with 1048576. The number is checked before the name, so "auto:x" fails.
bool parseSlicePolicy(const std::string& text, Options& options) {
    const size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    const std::string value = colon == std::string::npos ? "0" : text.substr(colon + 1);
    if (!parseNumber(value.c_str(), options.policyValue)) {
        return false;
    }
    if (name == "auto") {
        options.policy = SLICE_POLICY_AUTO;
    } else if (name == "size") {
        options.policy = SLICE_POLICY_SIZE;
    } else if (name == "count") {
        options.policy = SLICE_POLICY_COUNT;
    } else if (name == "direct") {
        options.policy = SLICE_POLICY_DIRECT;
    } else {
        return false;
    }
    return true;
}

bool parseHash(const std::string& text, Options& options) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    const std::string type = text.substr(0, colon);
    // The array index becomes the HashType, so this order has to match the enum values: md5 is 0
    // and xxh3 is 4.
    const char* const names[] = {"md5", "crc32", "sha1", "sha256", "xxh3"};
    for (int i = 0; i < 5; ++i) {
        if (type == names[i]) {
            options.hashType = static_cast<HashType>(i);
            options.hash = text.substr(colon + 1);
            // An empty hex part, as in "sha1:", is refused.
            return !options.hash.empty();
        }
    }
    return false;
}

// False with a message on stderr for bad arguments.
bool parseArguments(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        int64_t number = 0;
        // Reads the next argument in target's own type and refuses values outside that type's
        // range, e.g. --threads 3000000000 exceeds int. The index advances only when a value
        // exists.
        const auto numberArg = [&](auto& target) {
            using Target = std::remove_reference_t<decltype(target)>;
            if (!hasValue || !parseNumber(argv[++i], number) ||
                number < std::numeric_limits<Target>::min() ||
                number > std::numeric_limits<Target>::max()) {
                return false;
            }
            target = static_cast<Target>(number);
            return true;
        };
        bool ok = true;
        if (arg == "--slice") {
            ok = hasValue && parseSlicePolicy(argv[++i], options);
        } else if (arg == "--threads") {
            ok = numberArg(options.threads);
        } else if (arg == "--cache") {
            ok = numberArg(options.cache);
        } else if (arg == "--speed") {
            ok = numberArg(options.speed);
        } else if (arg == "--ca") {
            ok = hasValue;
            options.caPath = ok ? argv[++i] : "";
        } else if (arg == "--hash") {
            ok = hasValue && parseHash(argv[++i], options);
        } else if (arg == "--retries") {
            ok = numberArg(options.retries);
        } else if (arg == "--connect-timeout") {
            ok = numberArg(options.connectTimeout);
        } else if (arg == "--timeout") {
            ok = numberArg(options.timeout);
        } else if (arg == "--doh") {
            ok = hasValue;
            if (ok) {
                options.doh.emplace_back(argv[++i]);
            }
        } else if (arg == "--header") {
            // With no value the header is empty, has no colon and fails. A leading colon is
            // refused, and spaces after the colon are skipped: "Accept: text/plain" stores
            // ("Accept", "text/plain").
            const std::string header = hasValue ? argv[++i] : "";
            const size_t colon = header.find(':');
            ok = colon != std::string::npos && colon > 0;
            if (ok) {
                const size_t value = header.find_first_not_of(' ', colon + 1);
                options.headers.emplace(header.substr(0, colon),
                                        value == std::string::npos ? "" : header.substr(value));
            }
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--log") {
            options.log = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (arg.compare(0, 2, "--") == 0) {
            ok = false;
        } else {
            positional.push_back(arg);
        }
        if (!ok) {
            std::cerr << "bad option: " << arg << "\n" << kUsage;
            return false;
        }
    }
    // Exactly two positionals, URL then OUTPUT, which may be mixed in among the options.
    if (positional.size() != 2) {
        std::cerr << kUsage;
        return false;
    }
    options.url = positional[0];
    options.output = positional[1];
    return true;
}

// Stdout is shared by the progress and speed threads.
std::mutex gOutputMutex;

// Writes and flushes the whole line under the lock, so callback lines and log lines do not
// interleave and a reading process sees each line at once.
void printLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        return 2;
    }
    // The handler only sets gInterrupted; the wait loop below acts on it.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // Called before any Downloader exists; GlobalUnInit runs only after the inner block has
    // destroyed the downloader.
    Downloader::GlobalInit();
    const auto begin = std::chrono::steady_clock::now();
    Result result = UNKNOWN_ERROR;
    {
        Downloader downloader;
        // A refused thread count exits with 2, the same as other bad usage.
        const Result threads = downloader.setThreadNum(options.threads);
        if (threads != SUCCESSED) {
            std::cerr << "bad option: --threads " << options.threads << " ("
                      << GetResultString(threads) << ")\n";
            return 2;
        }
        downloader.setSlicePolicy(options.policy, options.policyValue);
        downloader.setDiskCacheSize(options.cache);
        downloader.setMaxDownloadSpeed(options.speed);
        downloader.setCAPath(options.caPath);
        downloader.setFetchFileInfoRetryTimes(options.retries);
        downloader.setNetworkConnectionTimeout(options.connectTimeout);
        downloader.setNetworkTimeout(options.timeout);
        downloader.setDohUrlList(options.doh);
        // Set only when given, since the usage says these headers replace the defaults.
        if (!options.headers.empty()) {
            downloader.setHttpHeaders(options.headers);
        }
        if (!options.hash.empty()) {
            downloader.setHashVerifyPolicy(HASH_VERIFY_ALWAYS, options.hashType, options.hash);
        }
        if (options.log) {
            // Shares gOutputMutex with printLine, and adds a newline only when the library's line
            // lacks one.
            auto toStderr = [](const std::string& line) {
                std::lock_guard<std::mutex> lock(gOutputMutex);
                std::cerr << line << (line.empty() || line.back() != '\n' ? "\n" : "");
            };
            downloader.setVerboseOutput(toStderr);
            downloader.setErrorOutput(toStderr);
        }
        Downloader::ProgressCallback onProgress;
        Downloader::SpeedCallback onSpeed;
        if (!options.quiet) {
            // The callback receives total first, but the printed line puts downloaded first.
            onProgress = [](int64_t total, int64_t downloaded) {
                printLine("progress " + std::to_string(downloaded) + " " + std::to_string(total));
            };
            onSpeed = [](int64_t speed) { printLine("speed " + std::to_string(speed)); };
        }
        auto future = downloader.start(options.url, options.output, nullptr, onProgress, onSpeed);
        // Polls every 100 ms, so a signal is acted on within about that time; stop is called again
        // on each poll until the future is ready.
        while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            if (gInterrupted) {
                downloader.stop();
            }
        }
        result = future.get();
    }
    // Wall time runs from just after GlobalInit and covers the downloader's setup and destruction.
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - begin;
    rusage usage{};
    // ru_maxrss is reported in kilobytes on Linux, matching the peak_rss_kib label.
    getrusage(RUSAGE_SELF, &usage);
    printLine("result " + std::to_string(result) + " " + GetResultString(result));
    printLine("seconds " + std::to_string(seconds.count()) + " peak_rss_kib " +
              std::to_string(usage.ru_maxrss));
    Downloader::GlobalUnInit();
    // The exit status is the numeric Result value, so 0 means success.
    return static_cast<int>(result);
}
