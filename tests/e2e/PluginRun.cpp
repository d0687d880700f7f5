/*
 * Runs nsis-host as a child process on one script and reads back what the run left in its own
 * folder: the transcript, the captured standard output and error, and the plug-in's log below the
 * run's home folder. The constructor builds the command line and environment and starts the child
 * at once. Each reader rereads its file on every call, so what it returns is complete only once
 * finish has returned true. Alongside it, CountryServer answers country lookups on loopback and
 * writes a service-table file pointing at itself, and free helpers read the built-in
 * initialisation file and filter transcripts.
 */
#include "PluginRun.h"

#include <httplib.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "halvorin_test/LoopbackServer.h"
#include "halvorin_test/TempDir.h"

namespace e2e {

namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(halvorin_test::ReadFile(file));
    for (std::string line; std::getline(in, line);) {
        // Dropping a trailing carriage return lets lines written with CRLF compare equal to the
        // plain strings the tests expect.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// The arguments keep a fixed order: host, plug-in folder, transcript path, the optional string
// size, one -D per define, and the script last.
PluginRun::PluginRun(const std::filesystem::path& folder, const Options& options)
    : folder_(folder), home_(folder / "home") {
    std::filesystem::create_directories(home_);
    halvorin_test::ChildProcess::Options child;
    child.arguments = {options.host.string(), "--plugins", options.plugins.string(), "--transcript",
                       (folder_ / "transcript.txt").string()};
    // A size of 0 passes no option at all, so the host keeps its own default.
    if (options.stringSize > 0) {
        child.arguments.push_back("--string-size=" + std::to_string(options.stringSize));
    }
    for (const std::string& define : options.defines) {
        child.arguments.push_back("-D" + define);
    }
    child.arguments.push_back((kScripts / options.script).string());
    child.environment = options.environment;
    // HOME is assigned after the caller's environment is copied, so a HOME entry in
    // Options::environment is always replaced by the run's home folder.
    child.environment["HOME"] = home_.string();
    child.output = folder_ / "stdout.txt";
    child.errors = folder_ / "stderr.txt";
    process_ = std::make_unique<halvorin_test::ChildProcess>(child);
}

bool PluginRun::finish(std::chrono::milliseconds timeout,
                       const std::function<void()>& whileWaiting) {
    return process_->waitForExit(timeout, whileWaiting);
}

std::vector<std::string> PluginRun::transcript() const {
    return ReadLines(folder_ / "transcript.txt");
}

std::vector<std::string> PluginRun::details() const {
    const std::string prefix = "detail \"";
    std::vector<std::string> details;
    for (const std::string& line : transcript()) {
        // Takes the lines that start with detail and a quote, and strips that prefix and the last
        // character, the closing quote: detail "init 0" gives init 0.
        if (line.compare(0, prefix.size(), prefix) == 0) {
            details.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
        }
    }
    return details;
}

std::string PluginRun::output() const { return halvorin_test::ReadFile(folder_ / "stdout.txt"); }

std::string PluginRun::errors() const { return halvorin_test::ReadFile(folder_ / "stderr.txt"); }

std::filesystem::path PluginRun::logFile() const {
    std::error_code error;
    const std::filesystem::path root = home_ / "TQR";
    // Errors such as a missing TQR folder are reported through the error code, which ends the loop
    // instead of throwing, and the result is an empty path. Directory order is not specified, so
    // with several channels or logs the one returned is not fixed.
    for (const auto& channel : std::filesystem::directory_iterator(root, error)) {
        for (const auto& file :
             std::filesystem::directory_iterator(channel.path() / "log", error)) {
            // The name must start with nsis_log-; rfind at position 0 tests only the start.
            if (file.path().filename().string().rfind("nsis_log-", 0) == 0) {
                return file.path();
            }
        }
    }
    return {};
}

std::string PluginRun::log() const {
    const std::filesystem::path file = logFile();
    return file.empty() ? std::string() : halvorin_test::ReadFile(file);
}

struct CountryServer::State {
    // The handler increments this on the server's side while requests() reads it from the test,
    // hence atomic.
    std::atomic<int> requests{0};
    httplib::Server server;
    // Last, so that it stops first.
    std::unique_ptr<halvorin_test::LoopbackServer> loopback;
};

// Every GET of /api/user_country is counted and answered with the same fixed body. The table file
// is written only after the loopback origin is known, and all three hosts in it point at that one
// origin.
CountryServer::CountryServer(const std::filesystem::path& folder)
    : state_(std::make_unique<State>()), tablesFile_(folder / "service_tables.json") {
    State& state = *state_;
    state.server.Get(
        "/api/user_country", [&state](const httplib::Request&, httplib::Response& res) {
            // The lambda holds a reference into State, which stays where it is behind state_ for
            // the server's whole life.
            ++state.requests;
            res.set_content(R"({"code":200,"data":{"country_code":"kr"}})", "application/json");
        });
    state.loopback = std::make_unique<halvorin_test::LoopbackServer>(state.server);
    const std::string origin = state.loopback->origin();
    halvorin_test::WriteFile(tablesFile_, "{\"cnCountryHost\": \"" + origin +
                                              "\", \"globalCountryHost\": \"" + origin +
                                              "\", \"cindrathCountryHost\": \"" + origin + "\"}");
}

CountryServer::~CountryServer() = default;

int CountryServer::requests() const { return state_->requests; }

namespace {

// A text member of the built-in initialisation file.
std::string InitValue(const char* name) {
    // The file is opened and parsed again on every call. Exceptions are off, so a missing or
    // unparsable file gives a discarded value; the is_object check turns that into an empty
    // string, as it does for an absent member.
    std::ifstream in(std::filesystem::path(HALVORIN_SOURCE_DIR) / "Halvorin/resource/init.json");
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    return document.is_object() ? document.value(name, std::string()) : std::string();
}

}  // namespace

std::string ProductName() { return InitValue("app_name"); }

std::string ChannelName() { return InitValue("channel_name"); }

std::vector<std::string> PluginEvents(const std::vector<std::string>& transcript) {
    static const char* const kKinds[] = {
        "call ", "return ", "callback ", "plugin-pushed ", "register-callback ", "exit "};
    std::vector<std::string> events;
    // Lines keep their order, and the break adds each line once even if it matched several kinds.
    // Only these exact prefixes count: a detail line or a line starting with plugin-callback is
    // dropped.
    for (const std::string& line : transcript) {
        for (const char* kind : kKinds) {
            if (line.rfind(kind, 0) == 0) {
                events.push_back(line);
                break;
            }
        }
    }
    return events;
}

}  // namespace e2e
