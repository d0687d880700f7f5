#include "nsis_host/Host.h"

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

// What ExecuteCodeSegment returns when it ran nothing or the code failed.
constexpr int kExecError = 0x7FFFFFFF;
// Nested Call and callback levels on one thread before the script is stopped.
constexpr int kMaxDepth = 1000;

thread_local int tDepth = 0;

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
        NEXT,    // go on with the next instruction
        RETURN,  // leave the current block
        STOP,    // leave everything: Quit or an error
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
    // Runs a block; false when the script must stop. `line` is where the block
    // was entered from, for the depth error. The steps that wait or call a
    // plug-in release the script lock meanwhile.
    bool execute(const Block& block, int line) REQUIRES(mutex_);
    Flow step(const Instruction& instruction, size_t& next) REQUIRES(mutex_);
    Flow callPlugin(const Instruction& instruction) REQUIRES(mutex_);
    Flow stackOp(const Instruction& instruction) REQUIRES(mutex_);
    Flow fileOp(const Instruction& instruction) REQUIRES(mutex_);
    void fail(int line, const std::string& reason) REQUIRES(mutex_);
    std::wstring expand(const Value& value) const REQUIRES(mutex_);
    int expandInt(const Value& value) const REQUIRES(mutex_);
    void set(int variable, const std::wstring& text) REQUIRES(mutex_);
    void reportStackChanges() REQUIRES(mutex_);
    void fillVariablesBlock() REQUIRES(mutex_);

    const HostOptions options_;
    Transcript transcript_;
    Script script_;
    Plugins plugins_;
    bool loaded_ = false;

    mutable PULIB::Mutex mutex_;  // the script lock: never held across a plug-in call
    StringStack stack_ GUARDED_BY(mutex_);
    std::array<std::wstring, VAR_COUNT> variables_ GUARDED_BY(mutex_);
    std::vector<WCHAR> variablesBlock_ GUARDED_BY(mutex_);
    std::thread::id mainThread_ GUARDED_BY(mutex_);
    bool finished_ GUARDED_BY(mutex_) = false;
    std::atomic<bool> stopped_{false};
    std::string error_ GUARDED_BY(mutex_);
};

Host::Impl::Registry& Host::Impl::registry() {
    // Never destroyed: plug-in threads may call in while the process ends.
    static auto* registry = new Registry;
    return *registry;
}

nsis::extra_parameters* Host::Impl::extraParameters() {
    static nsis::extra_parameters extra{nullptr, &Impl::ExecuteCodeSegmentEntry, nullptr,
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
        return kExecError;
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
    bool going = true;
    const int onInit = script_.findFunction(".onInit");
    if (onInit >= 0) {
        const Block& function = script_.functions()[onInit];
        going = execute(function, function.line);
    }
    for (size_t i = 0; going && i < script_.sections().size(); ++i) {
        going = execute(script_.sections()[i], script_.sections()[i].line);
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
    plugins_.notifyUnload();
    lock.lock();
    const int code = error_.empty() ? 0 : 1;
    transcript_.write("exit " + std::to_string(code));
    return code;
}

int Host::Impl::executeCodeSegment(int position) {
    PULIB::MutexLock lock(mutex_);
    reportStackChanges();
    const auto& functions = script_.functions();
    if (finished_ || stopped_ || position < 0 ||
        static_cast<size_t>(position) >= functions.size()) {
        transcript_.write("callback refused " + std::to_string(position + 1LL));
        return kExecError;
    }
    const Block& function = functions[static_cast<size_t>(position)];
    const bool onMain = std::this_thread::get_id() == mainThread_;
    transcript_.write("callback begin " + function.name + " thread=" + (onMain ? "main" : "other"));
    const bool going = execute(function, function.line);
    transcript_.write("callback end " + function.name);
    return going || error_.empty() ? 0 : kExecError;
}

bool Host::Impl::execute(const Block& block, int line) {
    struct Depth {
        Depth() { ++tDepth; }
        ~Depth() { --tDepth; }
    } depth;
    if (tDepth > kMaxDepth) {
        fail(line, "more than " + std::to_string(kMaxDepth) + " nested calls");
        return false;
    }
    size_t pc = 0;
    while (pc < block.code.size()) {
        if (stopped_) {
            return false;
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
        if (flow == Flow::STOP) {
            return false;
        }
        pc = next;
    }
    return !stopped_;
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
            return execute(script_.functions()[instruction.function], instruction.line)
                       ? Flow::NEXT
                       : Flow::STOP;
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
        case Op::QUIT:
            transcript_.write("quit");
            stopped_ = true;
            return Flow::STOP;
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
    if (instruction.op == Op::POP || variable >= 0) {
        if (!stack_.pop(top)) {
            fail(instruction.line, instruction.name + ": the stack is empty");
            return Flow::STOP;
        }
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
    std::error_code ec;
    if (path.empty()) {
        fail(instruction.line, instruction.name + ": empty path");
        return Flow::STOP;
    }
    switch (instruction.op) {
        case Op::CREATE_DIRECTORY:
            fs::create_directories(path);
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
                fail(instruction.line, instruction.name + ": nothing to copy at " + path.string());
                return Flow::STOP;
            }
            // Into the target folder when it is one or when a wildcard may
            // give several sources; else the one source becomes the target.
            const bool into = HasWildcard(path) || fs::is_directory(target);
            fs::create_directories(into                           ? target
                                   : target.parent_path().empty() ? fs::path(".")
                                                                  : target.parent_path());
            for (const fs::path& source : sources) {
                fs::copy(source, into ? target / source.filename() : target,
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            }
            break;
        }
        case Op::DELETE:
            // What cannot be removed stays, as the installer only notes it.
            for (const fs::path& entry : Expand(path)) {
                if (!fs::is_directory(fs::symlink_status(entry, ec))) {
                    fs::remove(entry, ec);
                }
            }
            break;
        case Op::RMDIR: {
            const fs::path normal = fs::absolute(path, ec).lexically_normal();
            if (normal == normal.root_path()) {
                fail(instruction.line, instruction.name + ": refusing to remove " + path.string());
                return Flow::STOP;
            }
            if (hasFlag("/r")) {
                fs::remove_all(path, ec);
            } else {
                fs::remove(path, ec);  // only an empty folder goes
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
    fillVariablesBlock();
    WCHAR* variables = variablesBlock_.data();
    nsis::stack_t** top = stack_.top();
    {
        PULIB::MutexUnlock unlocked(mutex_);
        function(nullptr, options_.stringSize, variables, top, extraParameters());
    }
    reportStackChanges();
    transcript_.write("return " + instruction.name);
    {
        PULIB::MutexUnlock unlocked(mutex_);
        plugins_.end(instruction.plugin);
    }
    return stopped_ ? Flow::STOP : Flow::NEXT;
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
    const auto room = static_cast<size_t>(options_.stringSize - 1);
    variables_[variable] = text.substr(0, std::min(text.find(L'\0'), room));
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

void Host::Impl::fillVariablesBlock() {
    const auto size = static_cast<size_t>(options_.stringSize);
    variablesBlock_.assign(size * VAR_COUNT, 0);
    for (size_t i = 0; i < VAR_COUNT; ++i) {
        // Every variable already fits: set() cuts to the string size.
        const std::wstring& text = variables_[i];
        std::copy(text.begin(), text.begin() + static_cast<long>(std::min(text.size(), size - 1)),
                  variablesBlock_.begin() + static_cast<long>(i * size));
    }
}

Host::Host(HostOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Host::~Host() = default;

bool Host::load(const std::filesystem::path& script) { return impl_->load(script); }

int Host::run() { return impl_->run(); }

std::string Host::error() const { return impl_->error(); }

void PlayScriptAndExit(const HostOptions& options, const std::filesystem::path& script) {
    Host host(options);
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
