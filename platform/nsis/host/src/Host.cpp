#include "nsis_host/Host.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <thread>
#include <vector>

#include "Plugins.h"
#include "Script.h"
#include "StringStack.h"
#include "Text.h"
#include "Transcript.h"
#include "pulib/Mutex.h"
#include "standin/text.h"

namespace nsis_host {

namespace fs = std::filesystem;

namespace {

static_assert(static_cast<int>(VAR_COUNT) == nsis::INST_COUNT &&
                  static_cast<int>(VAR_INSTDIR) == nsis::INST_INSTDIR,
              "the host's variables are the installer's");

// The installer's exit codes: the end of the script, and a script that
// ended with Abort or Quit outside a plug-in's callback.
constexpr int kExitSuccess = 0;
constexpr int kExitAborted = 2;
// The host's own: the script stopped on an error (Host::error()).
constexpr int kExitScriptError = 1;
// Nested Call and callback levels on one thread before the script is stopped.
constexpr int kMaxDepth = 1000;

thread_local int tDepth = 0;

// The threads of this process besides the calling one; -1 when /proc cannot
// tell.
int OtherThreads() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) {
        return -1;
    }
    int count = -1;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    ::closedir(tasks);
    return count;
}

// Waits up to `grace` for the process to have no thread but the calling one;
// returns how many others are left.
int WaitForOtherThreads(std::chrono::milliseconds grace) {
    constexpr std::chrono::milliseconds kLook{2};
    const auto deadline = std::chrono::steady_clock::now() + grace;
    int left = OtherThreads();
    while (left > 0 && std::chrono::steady_clock::now() < deadline) {
        // Nothing to wait on: a thread's end is only seen in /proc.
        std::this_thread::sleep_for(kLook);
        left = OtherThreads();
    }
    return left;
}

// "Folder\file.txt" => "Folder/file.txt": scripts are written with the
// installer's separators.
fs::path NativePath(const std::wstring& text) {
    std::string path = standin::Utf8FromWide(text);
    std::replace(path.begin(), path.end(), '\\', '/');
    return fs::path(path);
}

bool HasWildcard(const fs::path& path) {
    return path.filename().string().find_first_of("*?") != std::string::npos;
}

// The installer's wildcards: * any run of characters, ? one character.
//   ("*.txt", "a.txt") => true    ("a?c", "abc") => true    ("a*", "ba") => false
bool Matches(const char* pattern, const char* name) {
    for (; *pattern; ++pattern, ++name) {
        if (*pattern == '*') {
            for (const char* rest = name;; ++rest) {
                if (Matches(pattern + 1, rest)) {
                    return true;
                }
                if (!*rest) {
                    return false;
                }
            }
        }
        if (!*name || (*pattern != '?' && *pattern != *name)) {
            return false;
        }
    }
    return !*name;
}

// The entries that `spec` names: itself, or the matches of a wildcard in its
// last part.
std::vector<fs::path> Expand(const fs::path& spec) {
    std::vector<fs::path> entries;
    std::error_code ec;
    if (!HasWildcard(spec)) {
        if (fs::exists(fs::symlink_status(spec, ec))) {
            entries.push_back(spec);
        }
        return entries;
    }
    const fs::path folder = spec.has_parent_path() ? spec.parent_path() : fs::path(".");
    const std::string pattern = spec.filename().string();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (Matches(pattern.c_str(), it->path().filename().c_str())) {
            entries.push_back(it->path());
        }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

int IntOp(const std::string& op, int a, int b) {
    const auto ua = static_cast<uint32_t>(a);
    const auto ub = static_cast<uint32_t>(b);
    const uint32_t shift = ub & 31;
    int result = 0;
    if (op == "+") {
        result = static_cast<int>(ua + ub);
    } else if (op == "-") {
        result = static_cast<int>(ua - ub);
    } else if (op == "*") {
        result = static_cast<int>(ua * ub);
    } else if (op == "/") {
        // Division by zero gives 0; INT_MIN / -1 wraps to INT_MIN.
        result = b == 0 ? 0 : (a == INT_MIN && b == -1) ? INT_MIN : a / b;
    } else if (op == "%") {
        result = (b == 0 || b == -1) ? 0 : a % b;
    } else if (op == "|") {
        result = a | b;
    } else if (op == "&") {
        result = a & b;
    } else if (op == "^") {
        result = a ^ b;
    } else if (op == "~") {
        result = ~a;
    } else if (op == "!") {
        result = !a;
    } else if (op == "||") {
        result = a || b;
    } else if (op == "&&") {
        result = a && b;
    } else if (op == "<<") {
        result = static_cast<int>(ua << shift);
    } else if (op == ">>") {
        result = a >> shift;
    } else if (op == ">>>") {
        result = static_cast<int>(ua >> shift);
    }
    return result;
}

}  // namespace

class Host::Impl {
public:
    explicit Impl(HostOptions options)
        : options_(std::move(options)),
          plugins_(options_.pluginFolder, transcript_),
          stack_(options_.stringSize) {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    bool load(const fs::path& file);
    int run();
    std::string error() const EXCLUDES(mutex_) {
        PULIB::MutexLock lock(mutex_);
        return error_;
    }

private:
    enum class Flow {
        NEXT,    // go on with the next instruction (or: the block ran to its end)
        RETURN,  // leave the current block
        ABORT,   // Abort or Quit: leave every block up to the code segment
        STOP,    // leave everything: the script stops on an error
    };

    // The one running host, for the entry points that carry no context.
    struct Registry {
        PULIB::Mutex mutex;
        std::condition_variable idle;
        Impl* current GUARDED_BY(mutex) = nullptr;
        int inside GUARDED_BY(mutex) = 0;  // entry points running on `current`
    };
    static Registry& registry();
    // The extra parameters of every plug-in call. Plug-ins keep the pointer
    // and may use it from their threads after the host has gone, so the block
    // lives as long as the process; its entry points then refuse.
    static nsis::extra_parameters* extraParameters();
    static Impl* enter();
    static void leave();
    static int NSISCALL ExecuteCodeSegmentEntry(int position, HWND parent);
    static int NSISCALL RegisterPluginCallbackEntry(HMODULE module,
                                                    nsis::NSISPLUGINCALLBACK callback);

    int executeCodeSegment(int position) EXCLUDES(mutex_);
    // Runs a block as the installer runs a code segment: NEXT when it ran to
    // its end or a Return, ABORT when it (or a function it called) reached
    // Abort or Quit, STOP when the script stops on an error. `line` is where
    // the block was entered from, for the depth error. The steps that wait or
    // call a plug-in release the script lock meanwhile.
    Flow execute(const Block& block, int line) REQUIRES(mutex_);
    // Runs the function `name` when the script has one, as the installer runs
    // its callbacks (.onInit, .onInstSuccess, .onInstFailed); NEXT when none.
    Flow runCallbackFunction(const char* name) REQUIRES(mutex_);
    Flow step(const Instruction& instruction, size_t& next) REQUIRES(mutex_);
    Flow callPlugin(const Instruction& instruction) REQUIRES(mutex_);
    Flow stackOp(const Instruction& instruction) REQUIRES(mutex_);
    Flow fileOp(const Instruction& instruction) REQUIRES(mutex_);
    void fail(int line, const std::string& reason) REQUIRES(mutex_);
    // Raises the installer's error flag, as a failed instruction does; the
    // script goes on.
    void raiseError(int line, const std::string& reason) REQUIRES(mutex_);
    std::wstring expand(const Value& value) const REQUIRES(mutex_);
    int expandInt(const Value& value) const REQUIRES(mutex_);
    void set(int variable, const std::wstring& text) REQUIRES(mutex_);
    void reportStackChanges() REQUIRES(mutex_);
    // Takes over what plug-ins wrote into the variables block since the host
    // last looked, each change as a transcript line.
    void readVariablesBlock() REQUIRES(mutex_);
    static nsis::exec_flags_t& flags() { return *extraParameters()->exec_flags; }

    const HostOptions options_;
    Transcript transcript_;
    Script script_;
    Plugins plugins_;
    bool loaded_ = false;

    mutable PULIB::Mutex mutex_;  // the script lock: never held across a plug-in call
    StringStack stack_ GUARDED_BY(mutex_);
    // The values as the host last saw them; the block is the script's own
    // storage, which plug-ins read and write. Allocated once by load(), so
    // the pointer that plug-ins keep stays valid while the host lives.
    std::array<std::wstring, VAR_COUNT> variables_ GUARDED_BY(mutex_);
    std::vector<WCHAR> variablesBlock_ GUARDED_BY(mutex_);
    std::thread::id mainThread_ GUARDED_BY(mutex_);
    bool finished_ GUARDED_BY(mutex_) = false;
    bool quit_ GUARDED_BY(mutex_) = false;  // Quit ran, also inside a callback
    std::atomic<bool> stopped_{false};
    std::string error_ GUARDED_BY(mutex_);
};

Host::Impl::Registry& Host::Impl::registry() {
    // Never destroyed: plug-in threads may call in while the process ends.
    static auto* registry = new Registry;
    return *registry;
}

nsis::extra_parameters* Host::Impl::extraParameters() {
    // The flags are the running script's: run() sets them up, and the host
    // reads and changes them under its script lock, plug-ins while the script
    // waits for them.
    static nsis::exec_flags_t flags{};
    static nsis::extra_parameters extra{&flags, &Impl::ExecuteCodeSegmentEntry, nullptr,
                                        &Impl::RegisterPluginCallbackEntry};
    return &extra;
}

Host::Impl* Host::Impl::enter() {
    Registry& r = registry();
    PULIB::MutexLock lock(r.mutex);
    if (r.current) {
        ++r.inside;
    }
    return r.current;
}

void Host::Impl::leave() {
    Registry& r = registry();
    {
        PULIB::MutexLock lock(r.mutex);
        --r.inside;
    }
    r.idle.notify_all();
}

int NSISCALL Host::Impl::ExecuteCodeSegmentEntry(int position, HWND) {
    Impl* host = enter();
    if (!host) {
        return nsis::EXEC_ERROR;
    }
    const int result = host->executeCodeSegment(position);
    leave();
    return result;
}

int NSISCALL Host::Impl::RegisterPluginCallbackEntry(HMODULE module,
                                                     nsis::NSISPLUGINCALLBACK callback) {
    Impl* host = enter();
    if (!host) {
        return -1;
    }
    const int result = host->plugins_.registerCallback(module, callback);
    leave();
    return result;
}

bool Host::Impl::load(const fs::path& file) {
    PULIB::MutexLock lock(mutex_);
    std::string error;
    if (!options_.transcript.empty() && !transcript_.open(options_.transcript, error)) {
        error_ = error;
        return false;
    }
    transcript_.write("script " + Quote(file.string()));
    if (options_.stringSize < kMinStringSize || options_.stringSize > kMaxStringSize) {
        error = "the string size " + std::to_string(options_.stringSize) + " is outside " +
                std::to_string(kMinStringSize) + ".." + std::to_string(kMaxStringSize);
    } else if (!script_.load(file, options_.defines, error)) {
        // `error` names the file and line.
    }
    if (!error.empty()) {
        error_ = error;
        transcript_.write("error " + error_);
        transcript_.write("exit 1");
        return false;
    }
    variablesBlock_.assign(static_cast<size_t>(options_.stringSize) * VAR_COUNT, 0);
    std::error_code ec;
    set(VAR_INSTDIR, standin::WideFromUtf8(options_.instDir));
    set(VAR_EXEDIR, standin::WideFromUtf8(fs::absolute(file, ec).parent_path().string()));
    loaded_ = true;
    return true;
}

int Host::Impl::run() {
    {
        Registry& r = registry();
        PULIB::MutexLock lock(r.mutex);
        if (r.current || !loaded_) {
            PULIB::MutexLock scriptLock(mutex_);
            error_ = r.current ? "another host is running in this process" : "no script loaded";
            return 1;
        }
        r.current = this;
    }
    loaded_ = false;  // a script plays once
    PULIB::MutexLock lock(mutex_);
    mainThread_ = std::this_thread::get_id();
    // A silent run: the host has no window.
    flags() = nsis::exec_flags_t{};
    flags().plugin_api_version = nsis::NSISPIAPIVER_CURR;
    flags().silent = 1;
    // As the installer: Abort or Quit in .onInit ends it at once; in a
    // section, Abort skips the later sections and runs .onInstFailed, Quit
    // runs nothing more. Quit inside a plug-in's callback only ends that
    // callback.
    Flow flow = runCallbackFunction(".onInit");
    const bool initialised = flow == Flow::NEXT;
    for (size_t i = 0; flow == Flow::NEXT && i < script_.sections().size(); ++i) {
        flow = execute(script_.sections()[i], script_.sections()[i].line);
    }
    if (flow == Flow::NEXT) {
        static_cast<void>(runCallbackFunction(".onInstSuccess"));
    } else if (flow == Flow::ABORT && initialised && !quit_) {
        static_cast<void>(runCallbackFunction(".onInstFailed"));
    }
    // From here on callbacks are refused; wait for those still running.
    finished_ = true;
    lock.unlock();
    {
        Registry& r = registry();
        PULIB::MutexLock registryLock(r.mutex);
        r.current = nullptr;
        registryLock.wait(r.idle, [&r]() REQUIRES(r.mutex) { return r.inside == 0; });
    }
    plugins_.unloadAll();
    const int threadsLeft =
        options_.threadsGrace.count() > 0 ? WaitForOtherThreads(options_.threadsGrace) : 0;
    lock.lock();
    if (threadsLeft > 0 && error_.empty()) {
        error_ = script_.fileName() + ": " + std::to_string(threadsLeft) +
                 " thread(s) of the plug-ins still run after they were unloaded";
        transcript_.write("error " + error_);
    }
    const int code = !error_.empty()       ? kExitScriptError
                     : flow == Flow::ABORT ? kExitAborted
                                           : kExitSuccess;
    transcript_.write("exit " + std::to_string(code));
    return code;
}

Host::Impl::Flow Host::Impl::runCallbackFunction(const char* name) {
    const int index = script_.findFunction(name);
    if (index < 0) {
        return Flow::NEXT;
    }
    const Block& function = script_.functions()[static_cast<size_t>(index)];
    return execute(function, function.line);
}

int Host::Impl::executeCodeSegment(int position) {
    PULIB::MutexLock lock(mutex_);
    reportStackChanges();
    readVariablesBlock();
    const std::string address = std::to_string(position + 1LL);
    if (finished_ || stopped_) {
        transcript_.write("callback refused " + address);
        return nsis::EXEC_ERROR;
    }
    if (position < 0) {
        // The address 0 (no function): the installer runs nothing.
        transcript_.write("callback empty " + address);
        return 0;
    }
    const auto& functions = script_.functions();
    if (static_cast<size_t>(position) >= functions.size()) {
        transcript_.write("callback refused " + address);
        return nsis::EXEC_ERROR;
    }
    const Block& function = functions[static_cast<size_t>(position)];
    const bool onMain = std::this_thread::get_id() == mainThread_;
    transcript_.write("callback begin " + function.name + " thread=" + (onMain ? "main" : "other"));
    // Abort and Quit end the function and are reported to the plug-in; the
    // code that waits for the plug-in goes on. An error that stops the
    // script stops it once control is back in the host.
    const int result = execute(function, function.line) == Flow::NEXT ? 0 : nsis::EXEC_ERROR;
    transcript_.write("callback end " + function.name +
                      (result == 0 ? std::string() : " = " + std::to_string(result)));
    return result;
}

Host::Impl::Flow Host::Impl::execute(const Block& block, int line) {
    struct Depth {
        Depth() { ++tDepth; }
        ~Depth() { --tDepth; }
    } depth;
    if (tDepth > kMaxDepth) {
        fail(line, "more than " + std::to_string(kMaxDepth) + " nested calls");
        return Flow::STOP;
    }
    size_t pc = 0;
    while (pc < block.code.size()) {
        if (stopped_) {
            return Flow::STOP;
        }
        const Instruction& instruction = block.code[pc];
        size_t next = pc + 1;
        Flow flow = Flow::STOP;
        try {
            flow = step(instruction, next);
        } catch (const std::exception& e) {
            fail(instruction.line, instruction.name + ": " + e.what());
        }
        if (flow == Flow::RETURN) {
            break;
        }
        if (flow != Flow::NEXT) {
            return flow;
        }
        pc = next;
    }
    return stopped_ ? Flow::STOP : Flow::NEXT;
}

Host::Impl::Flow Host::Impl::step(const Instruction& instruction, size_t& next) {
    const auto& values = instruction.values;
    switch (instruction.op) {
        case Op::PUSH:
        case Op::POP:
        case Op::EXCH:
            return stackOp(instruction);
        case Op::STRCPY: {
            std::wstring text = expand(values[0]);
            if (values.size() > 2) {
                // A negative offset counts from the end.
                const long length = static_cast<long>(text.size());
                long offset = expandInt(values[2]);
                offset = offset < 0 ? std::max(0L, length + offset) : std::min(offset, length);
                text.erase(0, static_cast<size_t>(offset));
            }
            if (values.size() > 1) {
                // 0 (or empty) keeps everything; a negative length drops that
                // many characters from the end.
                const long length = static_cast<long>(text.size());
                const long wanted = expandInt(values[1]);
                const long keep = wanted < 0    ? std::max(0L, length + wanted)
                                  : wanted == 0 ? length
                                                : std::min(wanted, length);
                text.resize(static_cast<size_t>(keep));
            }
            set(instruction.variable, text);
            break;
        }
        case Op::STRCMP:
            next = static_cast<size_t>(
                instruction.jumps[EqualsNoCase(expand(values[0]), expand(values[1])) ? 0 : 1]);
            break;
        case Op::INTOP: {
            const int a = expandInt(values[0]);
            const int b = values.size() > 1 ? expandInt(values[1]) : 0;
            set(instruction.variable, std::to_wstring(IntOp(instruction.text, a, b)));
            break;
        }
        case Op::INTCMP: {
            const int a = expandInt(values[0]);
            const int b = expandInt(values[1]);
            next = static_cast<size_t>(instruction.jumps[a == b ? 0 : a < b ? 1 : 2]);
            break;
        }
        case Op::GOTO:
            next = static_cast<size_t>(instruction.jumps[0]);
            break;
        case Op::CALL:
            return execute(script_.functions()[instruction.function], instruction.line);
        case Op::RETURN:
            return Flow::RETURN;
        case Op::GET_FUNCTION_ADDRESS:
            // ExecuteCodeSegment runs the function at this address minus 1.
            set(instruction.variable, std::to_wstring(instruction.function + 1));
            break;
        case Op::DETAIL_PRINT: {
            const std::string text = standin::Utf8FromWide(expand(values[0]));
            transcript_.write("detail " + Quote(text));
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
            break;
        }
        case Op::SLEEP: {
            const int ms = std::max(0, expandInt(values[0]));
            PULIB::MutexUnlock unlocked(mutex_);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            break;
        }
        case Op::CREATE_DIRECTORY:
        case Op::COPY_FILES:
        case Op::DELETE:
        case Op::RMDIR:
            return fileOp(instruction);
        case Op::CLEAR_ERRORS:
            flags().exec_error = 0;
            break;
        case Op::SET_ERRORS:
            flags().exec_error = 1;
            break;
        case Op::IF_ERRORS:
            // Tests and clears the flag.
            next = static_cast<size_t>(instruction.jumps[flags().exec_error != 0 ? 0 : 1]);
            flags().exec_error = 0;
            break;
        case Op::ABORT:
            transcript_.write("abort " +
                              Quote(values.empty() ? std::wstring() : expand(values[0])));
            return Flow::ABORT;
        case Op::QUIT:
            transcript_.write("quit");
            quit_ = true;
            return Flow::ABORT;
        case Op::PLUGIN_CALL:
            return callPlugin(instruction);
    }
    return Flow::NEXT;
}

Host::Impl::Flow Host::Impl::stackOp(const Instruction& instruction) {
    if (instruction.op == Op::PUSH) {
        transcript_.write("push " + Quote(stack_.push(expand(instruction.values[0]))));
        return Flow::NEXT;
    }
    const int variable = instruction.variable;
    std::wstring top;
    if (instruction.op == Op::POP && !stack_.pop(top)) {
        // The variable keeps its value.
        raiseError(instruction.line, "Pop: the stack is empty");
        return Flow::NEXT;
    }
    if (instruction.op == Op::EXCH && variable >= 0 && !stack_.pop(top)) {
        // The installer finds its stack broken and stops the code.
        fail(instruction.line, instruction.name + ": the stack is empty");
        return Flow::STOP;
    }
    if (instruction.op == Op::POP) {
        set(variable, top);
        transcript_.write("pop " + VariableName(variable) + " = " + Quote(variables_[variable]));
    } else if (variable >= 0) {
        stack_.push(variables_[variable]);
        set(variable, top);
        transcript_.write("exch " + VariableName(variable) + " = " + Quote(stack_.peek(0)) + " " +
                          Quote(variables_[variable]));
    } else {
        const auto depth = static_cast<size_t>(instruction.count);
        if (!stack_.exchange(depth)) {
            fail(instruction.line, instruction.name + ": the stack holds fewer than " +
                                       std::to_string(depth + 1) + " entries");
            return Flow::STOP;
        }
        transcript_.write("exch " + std::to_string(depth) + " = " + Quote(stack_.peek(0)) + " " +
                          Quote(stack_.peek(depth)));
    }
    return Flow::NEXT;
}

Host::Impl::Flow Host::Impl::fileOp(const Instruction& instruction) {
    const fs::path path = NativePath(expand(instruction.values[0]));
    const auto& flags = instruction.flags;
    const auto hasFlag = [&flags](const char* flag) {
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    };
    const int line = instruction.line;
    const std::string& name = instruction.name;
    std::error_code ec;
    if (path.empty()) {
        fail(line, name + ": empty path");
        return Flow::STOP;
    }
    // A failure raises the error flag, as in the installer, and the script
    // goes on; what is missing is no failure for Delete and RMDir.
    switch (instruction.op) {
        case Op::CREATE_DIRECTORY:
            fs::create_directories(path, ec);
            if (std::error_code statusError; !fs::is_directory(path, statusError)) {
                raiseError(line, name + ": cannot create " + path.string() + ": " +
                                     (ec ? ec.message() : "a file is in the way"));
            }
            break;
        case Op::COPY_FILES: {
            const fs::path target = NativePath(expand(instruction.values[1]));
            std::vector<fs::path> sources = Expand(path);
            if (hasFlag("/filesonly")) {
                sources.erase(std::remove_if(sources.begin(), sources.end(),
                                             [](const fs::path& p) { return fs::is_directory(p); }),
                              sources.end());
            }
            if (sources.empty() || target.empty()) {
                raiseError(line, name + ": nothing to copy at " + path.string());
                break;
            }
            // Into the target folder when it is one or when a wildcard may
            // give several sources; else the one source becomes the target.
            const bool into = HasWildcard(path) || fs::is_directory(target);
            const fs::path folder = into                           ? target
                                    : target.parent_path().empty() ? fs::path(".")
                                                                   : target.parent_path();
            fs::create_directories(folder, ec);
            for (const fs::path& source : sources) {
                if (ec) {
                    break;
                }
                fs::copy(source, into ? target / source.filename() : target,
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
            }
            if (ec) {
                // The copy stops at the first failure, as the shell's does.
                raiseError(line, name + ": cannot copy " + path.string() + " to " +
                                     target.string() + ": " + ec.message());
            }
            break;
        }
        case Op::DELETE:
            // Files only; one that cannot be removed raises the flag.
            for (const fs::path& entry : Expand(path)) {
                if (!fs::is_directory(fs::symlink_status(entry, ec)) && !fs::remove(entry, ec) &&
                    ec) {
                    raiseError(line, name + ": cannot remove " + entry.string() + ": " +
                                         ec.message());
                }
            }
            break;
        case Op::RMDIR: {
            const fs::path normal = fs::absolute(path, ec).lexically_normal();
            if (normal == normal.root_path()) {
                fail(line, name + ": refusing to remove " + path.string());
                return Flow::STOP;
            }
            const fs::file_status status = fs::symlink_status(path, ec);
            if (!fs::exists(status)) {
                break;
            }
            if (!fs::is_directory(status)) {
                raiseError(line, name + ": " + path.string() + " is no folder");
            } else if (hasFlag("/r") ? fs::remove_all(path, ec) == static_cast<std::uintmax_t>(-1)
                                     : !fs::remove(path, ec)) {
                // Only an empty folder goes without /r; what cannot be
                // removed stays.
                raiseError(line, name + ": cannot remove " + path.string() + ": " + ec.message());
            }
            break;
        }
        default:
            break;
    }
    return Flow::NEXT;
}

Host::Impl::Flow Host::Impl::callPlugin(const Instruction& instruction) {
    // Inline parameters: the last is pushed first, so the first is on top.
    for (size_t i = instruction.values.size(); i-- > 0;) {
        transcript_.write("push " + Quote(stack_.push(expand(instruction.values[i]))));
    }
    std::string error;
    nsis::PluginFunction function = nullptr;
    {
        // Loading runs the plug-in's DllMain: no script lock held there either.
        PULIB::MutexUnlock unlocked(mutex_);
        function = plugins_.begin(instruction.plugin, instruction.exportName, error);
    }
    if (!function) {
        fail(instruction.line, error);
        return Flow::STOP;
    }
    transcript_.write("call " + instruction.name);
    WCHAR* variables = variablesBlock_.data();
    nsis::stack_t** top = stack_.top();
    {
        PULIB::MutexUnlock unlocked(mutex_);
        function(nullptr, options_.stringSize, variables, top, extraParameters());
    }
    reportStackChanges();
    readVariablesBlock();
    transcript_.write("return " + instruction.name);
    {
        PULIB::MutexUnlock unlocked(mutex_);
        plugins_.end(instruction.plugin);
    }
    return stopped_ ? Flow::STOP : Flow::NEXT;
}

void Host::Impl::raiseError(int line, const std::string& reason) {
    flags().exec_error = 1;
    transcript_.write("error-flag " + script_.fileName() + ":" + std::to_string(line) + ": " +
                      reason);
}

void Host::Impl::fail(int line, const std::string& reason) {
    if (error_.empty()) {
        error_ = script_.fileName() + ":" + std::to_string(line) + ": " + reason;
        transcript_.write("error " + error_);
    }
    stopped_ = true;
}

std::wstring Host::Impl::expand(const Value& value) const {
    std::wstring text;
    for (const Value::Piece& piece : value.pieces) {
        text += piece.variable >= 0 ? variables_[piece.variable] : piece.text;
    }
    return text;
}

int Host::Impl::expandInt(const Value& value) const {
    return nsis::parseint(expand(value).c_str());
}

void Host::Impl::set(int variable, const std::wstring& text) {
    const auto size = static_cast<size_t>(options_.stringSize);
    std::wstring& value = variables_[variable];
    value = text.substr(0, std::min(text.find(L'\0'), size - 1));
    const auto slot = variablesBlock_.begin() + static_cast<long>(variable * size);
    std::fill(std::copy(value.begin(), value.end(), slot), slot + static_cast<long>(size), 0);
}

void Host::Impl::reportStackChanges() {
    const StringStack::Changes changes = stack_.takeChanges();
    for (const std::wstring& text : changes.popped) {
        transcript_.write("plugin-popped " + Quote(text));
    }
    for (const std::wstring& text : changes.pushed) {
        transcript_.write("plugin-pushed " + Quote(text));
    }
}

void Host::Impl::readVariablesBlock() {
    const auto size = static_cast<size_t>(options_.stringSize);
    for (int i = 0; i < VAR_COUNT; ++i) {
        const WCHAR* slot = variablesBlock_.data() + static_cast<size_t>(i) * size;
        // A plug-in that filled the whole slot left no terminator: the text
        // is cut to the string size as every variable is.
        const std::wstring text(slot, std::find(slot, slot + size - 1, L'\0'));
        if (text != variables_[i]) {
            set(i, text);
            transcript_.write("plugin-set " + VariableName(i) + " = " + Quote(variables_[i]));
        }
    }
}

Host::Host(HostOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Host::~Host() = default;

bool Host::load(const std::filesystem::path& script) { return impl_->load(script); }

int Host::run() { return impl_->run(); }

std::string Host::error() const { return impl_->error(); }

void PlayScriptAndExit(const HostOptions& options, const std::filesystem::path& script) {
    HostOptions played = options;
    played.threadsGrace = kProcessThreadsGrace;
    Host host(played);
    int code = 1;
    if (host.load(script)) {
        code = host.run();
    }
    if (!host.error().empty()) {
        std::fprintf(stderr, "%s\n", host.error().c_str());
    }
    std::fflush(nullptr);
    ::_exit(code);
}

}  // namespace nsis_host
