/*
 * Turns script text into Function and Section blocks of instructions for Script::load. The Parser
 * reads lines, joins lines that end in a backslash and decodes UTF-8. It splits each line into
 * words, expanding ${defines} in each, and dispatches on the first word to defines, block
 * open/close, labels, built-in instructions or Plugin::Function calls. Jump targets are resolved
 * when their block closes, against that block's labels; function names are resolved after the
 * whole file. Every error is thrown as ScriptError and reported by load() as file:line: reason,
 * leaving no blocks.
 */
#include "Script.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "Text.h"
#include "standin/text.h"

namespace nsis_host {

namespace {

// quoted marks a word written in quotes. Such a word is never taken as a label, a compiler command
// or an option, and is not checked as a Section option.
struct Token {
    std::wstring text;
    bool quoted = false;
};

// A mistake in the script; caught in Script::load.
struct ScriptError {
    // The line is the first physical line of the (possibly joined) line where parsing stopped.
    int line;
    std::string reason;
};

// Throws, so every check in the parser stops the whole parse at the first error.
[[noreturn]] void Fail(int line, const std::string& reason) { throw ScriptError{line, reason}; }

// Newline is absent because lines are already split; a trailing \r is removed earlier.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\v'; }
bool IsQuote(wchar_t c) { return c == L'"' || c == L'\'' || c == L'`'; }
bool IsWordChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'_';
}
// False for an empty string, so a bare "+" or "-" is not read as a relative jump.
bool IsDigits(const std::wstring& text) {
    return !text.empty() && text.find_first_not_of(L"0123456789") == std::wstring::npos;
}

// Converts to UTF-8 for names, messages and the instructions' text fields.
std::string Narrow(const std::wstring& text) { return standin::Utf8FromWide(text); }

// minParams and maxParams count the parameters that follow any leading options; flags lists the
// options allowed before them.
struct CommandSpec {
    const wchar_t* name;
    Op op;
    int minParams;
    int maxParams;
    std::vector<std::string> flags;  // lower case
};

// Built once on first use; addInstruction matches the first word against these names
// case-insensitively.
const std::vector<CommandSpec>& Commands() {
    static const std::vector<CommandSpec> commands = {
        {L"Push", Op::PUSH, 1, 1, {}},
        {L"Pop", Op::POP, 1, 1, {}},
        {L"Exch", Op::EXCH, 0, 1, {}},
        {L"StrCpy", Op::STRCPY, 2, 4, {}},
        {L"StrCmp", Op::STRCMP, 3, 4, {}},
        {L"IntOp", Op::INTOP, 3, 4, {}},
        {L"IntCmp", Op::INTCMP, 3, 5, {}},
        {L"Goto", Op::GOTO, 1, 1, {}},
        {L"Call", Op::CALL, 1, 1, {}},
        {L"Return", Op::RETURN, 0, 0, {}},
        {L"GetFunctionAddress", Op::GET_FUNCTION_ADDRESS, 2, 2, {}},
        {L"DetailPrint", Op::DETAIL_PRINT, 1, 1, {}},
        {L"Sleep", Op::SLEEP, 1, 1, {}},
        {L"CreateDirectory", Op::CREATE_DIRECTORY, 1, 1, {}},
        {L"CopyFiles", Op::COPY_FILES, 2, 2, {"/silent", "/filesonly"}},
        {L"Delete", Op::DELETE, 1, 1, {"/rebootok"}},
        {L"RMDir", Op::RMDIR, 1, 1, {"/r", "/rebootok"}},
        {L"ClearErrors", Op::CLEAR_ERRORS, 0, 0, {}},
        {L"SetErrors", Op::SET_ERRORS, 0, 0, {}},
        {L"IfErrors", Op::IF_ERRORS, 1, 2, {}},
        {L"Abort", Op::ABORT, 0, 1, {}},
        {L"Quit", Op::QUIT, 0, 0, {}},
    };
    return commands;
}

// IntOp with one of these takes three parameters (variable, operand, operator); with a binary one,
// four.
const std::set<std::string>& UnaryIntOps() {
    static const std::set<std::string> ops = {"~", "!"};
    return ops;
}

const std::set<std::string>& BinaryIntOps() {
    static const std::set<std::string> ops = {"+", "-",  "*",  "/",  "%",  "|",  "&",
                                              "^", "||", "&&", "<<", ">>", ">>>"};
    return ops;
}

// Reads a script line by line into blocks.
class Parser {
public:
    // Command-line defines seed the table, and their names are remembered so a script !define of
    // the same name is ignored rather than rejected.
    explicit Parser(const std::map<std::string, std::string>& defines) {
        for (const auto& [name, value] : defines) {
            defines_[standin::WideFromUtf8(name)] = standin::WideFromUtf8(value);
            commandLineDefines_.insert(standin::WideFromUtf8(name));
        }
    }

    void parse(const std::string& bytes);

    // Blocks in the order they appear; block_ points at the last element of one of them while it
    // is open.
    std::vector<Block> functions;
    std::vector<Block> sections;

private:
    // A jump or function name that is resolved once its block or the file ends.
    struct Pending {
        // Index of the instruction in the open block and of its entry in jumps; target is the raw
        // text, resolved in resolveJumps.
        size_t instruction;
        size_t slot;
        std::wstring target;
        int line;
    };
    // Which vector, block and instruction hold a Call or GetFunctionAddress, resolved after the
    // file ends because a function may be defined below its use.
    struct FunctionUse {
        bool inFunction;
        size_t block;
        size_t instruction;
        std::string name;
        int line;
    };

    std::vector<Token> tokenize(const std::wstring& text, int line);
    std::wstring expandDefines(const std::wstring& text, int line) const;
    void handle(std::vector<Token> tokens, int line);
    void handleDefine(const std::vector<Token>& tokens, int line);
    void openBlock(bool function, const std::vector<Token>& tokens, int line);
    void closeBlock(bool function, int line);
    void addLabel(const std::wstring& name, int line);
    void addInstruction(const std::vector<Token>& tokens, int line);
    void addPluginCall(const std::vector<Token>& tokens, int line);

    Value value(const Token& token, int line) const;
    int variable(const Token& token, int line) const;
    void jump(Instruction& instruction, const Token& token, int line);
    void useFunction(Instruction& instruction, const Token& token, int line);
    void resolveJumps();

    std::map<std::wstring, std::wstring> defines_;
    std::set<std::wstring> commandLineDefines_;
    // The pointer stays valid because openBlock refuses to add a block while one is open, so the
    // vector it points into never grows meanwhile.
    Block* block_ = nullptr;
    bool blockIsFunction_ = false;
    // Label name to instruction index, for the open block only; cleared when it closes.
    std::map<std::wstring, size_t> labels_;
    std::vector<Pending> jumps_;
    std::vector<FunctionUse> functionUses_;
    std::map<std::string, int> functionIndex_;
    bool inComment_ = false;
    int commentLine_ = 0;
};

void Parser::parse(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    // getline splits on \n only, so the \r of a CRLF ending is dropped by hand.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    // A UTF-8 byte-order mark on the first line is removed.
    if (!lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0) {
        lines[0].erase(0, 3);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        std::string text = lines[i];
        // A backslash at the end of a line joins the next one.
        while (!text.empty() && text.back() == '\\') {
            text.pop_back();
            if (i + 1 < lines.size()) {
                text += lines[++i];
            }
        }
        bool valid = true;
        const std::wstring wide = standin::WideFromUtf8(text, &valid);
        if (!valid) {
            Fail(line, "the line is not valid UTF-8");
        }
        std::vector<Token> tokens = tokenize(wide, line);
        if (!tokens.empty()) {
            handle(std::move(tokens), line);
        }
    }
    // Both checks run after the last line, so the error points at where the comment or block
    // began.
    if (inComment_) {
        Fail(commentLine_, "the comment opened here is not closed with */");
    }
    if (block_) {
        Fail(block_->line,
             blockIsFunction_ ? "Function without FunctionEnd" : "Section without SectionEnd");
    }
    // Uses are checked in the order they appeared; the first undefined name is reported.
    for (const FunctionUse& use : functionUses_) {
        const auto found = functionIndex_.find(use.name);
        if (found == functionIndex_.end()) {
            Fail(use.line, "function " + use.name + " is not defined");
        }
        auto& blocks = use.inFunction ? functions : sections;
        // The stored function is the index into functions recorded by openBlock.
        blocks[use.block].code[use.instruction].function = found->second;
    }
}

// Splits a line into words: blanks separate words, a word that begins with a
// quote (" ' or `) runs to the same quote, and ; # or /* at the start of a
// word begin a comment.
//   StrCpy $0 "a b" ; note  =>  [StrCpy] [$0] [a b]
std::vector<Token> Parser::tokenize(const std::wstring& text, int line) {
    std::vector<Token> tokens;
    size_t pos = 0;
    const size_t n = text.size();
    if (inComment_) {
        const size_t end = text.find(L"*/");
        if (end == std::wstring::npos) {
            return tokens;
        }
        inComment_ = false;
        pos = end + 2;
    }
    while (true) {
        while (pos < n && IsBlank(text[pos])) {
            ++pos;
        }
        // ; and # start a comment only at the start of a word; inside a word such as a#b they are
        // kept.
        if (pos >= n || text[pos] == L';' || text[pos] == L'#') {
            break;
        }
        if (text.compare(pos, 2, L"/*") == 0) {
            const size_t end = text.find(L"*/", pos + 2);
            if (end == std::wstring::npos) {
                inComment_ = true;
                commentLine_ = line;
                break;
            }
            pos = end + 2;
            continue;
        }
        Token token;
        if (IsQuote(text[pos])) {
            const wchar_t quote = text[pos];
            size_t j = pos + 1;
            while (j < n && text[j] != quote) {
                // $$ and $\" stay in the word; the quote after $\ does not end it.
                const bool escape =
                    text[j] == L'$' && j + 2 < n && text[j + 1] == L'\\' && IsQuote(text[j + 2]);
                const bool dollar = text[j] == L'$' && j + 1 < n && text[j + 1] == L'$';
                const size_t take = escape ? 3 : dollar ? 2 : 1;
                token.text.append(text, j, take);
                j += take;
            }
            // The line ended before the matching quote.
            if (j >= n) {
                Fail(line, "missing closing quote");
            }
            ++j;
            // A closing quote must be followed by a blank or the line's end: "a"b fails.
            if (j < n && !IsBlank(text[j])) {
                Fail(line, "unexpected text after a closing quote");
            }
            token.quoted = true;
            pos = j;
        } else {
            size_t j = pos;
            while (j < n && !IsBlank(text[j])) {
                ++j;
            }
            token.text = text.substr(pos, j - pos);
            pos = j;
        }
        // Quoted and unquoted words are both expanded, after the quotes are removed.
        token.text = expandDefines(token.text, line);
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Replaces ${NAME} with the define's value; $$ is kept for the run.
//   "v${VER}" with VER=1.2  =>  "v1.2"      "$${VER}"  =>  "$${VER}"
std::wstring Parser::expandDefines(const std::wstring& text, int line) const {
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        // $$ is copied unchanged so that $${X} stays literal; value() later turns $$ into one
        // dollar sign.
        if (text.compare(i, 2, L"$$") == 0) {
            out += L"$$";
            i += 2;
        } else if (text.compare(i, 2, L"${") == 0) {
            const size_t close = text.find(L'}', i + 2);
            if (close == std::wstring::npos) {
                Fail(line, "missing } after ${");
            }
            const std::wstring name = text.substr(i + 2, close - i - 2);
            const auto found = defines_.find(name);
            if (found == defines_.end()) {
                Fail(line, "${" + Narrow(name) + "} is not defined");
            }
            // The value is inserted as is and is not expanded again.
            out += found->second;
            i = close + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void Parser::handle(std::vector<Token> tokens, int line) {
    const Token& first = tokens[0];
    // Only a quoted empty word, such as "" at the start of a line, can be empty here.
    if (first.text.empty()) {
        Fail(line, "an instruction is missing before the parameters");
    }
    // An unquoted word of two or more characters that ends in ':' and has no "::": "loop:" adds
    // the label "loop", while "A::B:" is a plug-in call.
    if (!first.quoted && first.text.size() > 1 && first.text.back() == L':' &&
        first.text.find(L"::") == std::wstring::npos) {
        if (tokens.size() > 1) {
            Fail(line, "a label stands alone on its line");
        }
        addLabel(first.text.substr(0, first.text.size() - 1), line);
    } else if (!first.quoted && first.text[0] == L'!') {
        // Of the compiler commands, only !define is accepted.
        if (!EqualsNoCase(first.text, L"!define")) {
            Fail(line, "unsupported compiler command " + Narrow(first.text));
        }
        handleDefine(tokens, line);
    } else if (EqualsNoCase(first.text, L"Section")) {
        openBlock(false, tokens, line);
    } else if (EqualsNoCase(first.text, L"Function")) {
        openBlock(true, tokens, line);
    } else if (EqualsNoCase(first.text, L"SectionEnd")) {
        closeBlock(false, line);
    } else if (EqualsNoCase(first.text, L"FunctionEnd")) {
        closeBlock(true, line);
    } else {
        if (!block_) {
            Fail(line, Narrow(first.text) + " must stand inside a Section or Function");
        }
        // Any first word containing "::" is a plug-in call rather than a built-in instruction.
        if (first.text.find(L"::") != std::wstring::npos) {
            addPluginCall(tokens, line);
        } else {
            addInstruction(tokens, line);
        }
    }
}

void Parser::handleDefine(const std::vector<Token>& tokens, int line) {
    // Accepts !define NAME or !define NAME VALUE.
    if (tokens.size() < 2 || tokens.size() > 3) {
        Fail(line, "!define expects a name and an optional value");
    }
    const std::wstring& name = tokens[1].text;
    if (name.empty() || name.find_first_of(L"${}") != std::wstring::npos) {
        Fail(line, "bad define name " + Narrow(name));
    }
    if (commandLineDefines_.count(name)) {
        return;  // the command line wins
    }
    if (defines_.count(name)) {
        Fail(line, Narrow(name) + " is already defined");
    }
    // A define without a value expands to an empty string.
    defines_[name] = tokens.size() == 3 ? tokens[2].text : std::wstring();
}

void Parser::openBlock(bool function, const std::vector<Token>& tokens, int line) {
    // Blocks do not nest; the message names the open block and its line.
    if (block_) {
        Fail(line, std::string(function ? "Function" : "Section") + " inside a " +
                       (blockIsFunction_ ? "Function" : "Section") + " opened on line " +
                       std::to_string(block_->line));
    }
    Block block;
    block.line = line;
    if (function) {
        if (tokens.size() != 2 || tokens[1].text.empty()) {
            Fail(line, "Function expects a name");
        }
        block.name = Narrow(tokens[1].text);
        const auto existing = std::find_if(functions.begin(), functions.end(),
                                           [&](const Block& b) { return b.name == block.name; });
        if (existing != functions.end()) {
            Fail(line, "function " + block.name + " is already defined on line " +
                           std::to_string(existing->line));
        }
        // The index is taken before the push, so it is this function's position in functions.
        functionIndex_[block.name] = static_cast<int>(functions.size());
        functions.push_back(std::move(block));
        block_ = &functions.back();
    } else {
        if (tokens.size() > 3) {
            Fail(line, "Section expects at most a name and an index name");
        }
        // Unquoted options such as /o are rejected; a quoted "/x" is accepted as a plain name.
        if (tokens.size() > 1 && !tokens[1].quoted && tokens[1].text.compare(0, 1, L"/") == 0) {
            Fail(line, "unsupported Section option " + Narrow(tokens[1].text));
        }
        block.name = tokens.size() > 1 ? Narrow(tokens[1].text) : std::string();
        sections.push_back(std::move(block));
        block_ = &sections.back();
    }
    blockIsFunction_ = function;
}

void Parser::closeBlock(bool function, int line) {
    const char* name = function ? "FunctionEnd" : "SectionEnd";
    if (!block_ || blockIsFunction_ != function) {
        Fail(line, std::string(name) + " without " + (function ? "Function" : "Section"));
    }
    // Jumps and labels are per block, so they are resolved and cleared here.
    resolveJumps();
    block_ = nullptr;
}

void Parser::addLabel(const std::wstring& name, int line) {
    if (!block_) {
        Fail(line, "label " + Narrow(name) + " outside a Section or Function");
    }
    // find_first_of returning 0 means the first character is one of these, so no label can look
    // like a relative jump, a variable or a number.
    if (name.find_first_of(L"+-!$0123456789") == 0) {
        Fail(line, "a label may not begin with + - ! $ or a digit: " + Narrow(name));
    }
    // A label refers to the index of the next instruction added. A label at the end of a block
    // refers to code.size(), one past the last instruction.
    if (!labels_.emplace(name, block_->code.size()).second) {
        Fail(line, "label " + Narrow(name) + " is already defined");
    }
}

void Parser::addInstruction(const std::vector<Token>& tokens, int line) {
    const CommandSpec* spec = nullptr;
    // Command names are distinct, so at most one matches.
    for (const CommandSpec& candidate : Commands()) {
        if (EqualsNoCase(tokens[0].text, candidate.name)) {
            spec = &candidate;
        }
    }
    if (!spec) {
        Fail(line, "unknown instruction " + Narrow(tokens[0].text));
    }
    const std::string name = Narrow(spec->name);
    Instruction instruction;
    instruction.op = spec->op;
    instruction.name = name;
    instruction.line = line;
    size_t next = 1;
    // Options come first: a word that is one of the instruction's options.
    while (next < tokens.size() && !tokens[next].quoted) {
        std::string flag;
        for (const std::string& candidate : spec->flags) {
            if (EqualsNoCase(tokens[next].text, standin::WideFromUtf8(candidate))) {
                flag = candidate;
            }
        }
        if (flag.empty()) {
            break;
        }
        instruction.flags.push_back(flag);
        ++next;
    }
    const std::vector<Token> params(tokens.begin() + static_cast<long>(next), tokens.end());
    const int count = static_cast<int>(params.size());
    // For example, "StrCpy $0" gives "StrCpy expects 2 to 4 parameters, got 1".
    if (count < spec->minParams || count > spec->maxParams) {
        const std::string range =
            spec->maxParams == spec->minParams
                ? std::to_string(spec->minParams)
                : std::to_string(spec->minParams) + " to " + std::to_string(spec->maxParams);
        Fail(line, name + " expects " + range +
                       (spec->maxParams == 1 ? " parameter" : " parameters") + ", got " +
                       std::to_string(count));
    }
    switch (spec->op) {
        case Op::POP:
            instruction.variable = variable(params[0], line);
            break;
        case Op::EXCH:
            // With no parameter, one entry is exchanged. A parameter starting with $ names a
            // variable. Otherwise up to six digits give the depth: "Exch 3" sets count 3.
            instruction.count = 1;
            if (count == 1 && params[0].text.compare(0, 1, L"$") == 0) {
                instruction.variable = variable(params[0], line);
            } else if (count == 1) {
                if (!IsDigits(params[0].text) || params[0].text.size() > 6) {
                    Fail(line,
                         "Exch expects a variable or a stack depth, got " + Narrow(params[0].text));
                }
                instruction.count = std::stoi(params[0].text);
            }
            break;
        case Op::STRCPY:
            instruction.variable = variable(params[0], line);
            for (int i = 1; i < count; ++i) {
                instruction.values.push_back(value(params[i], line));
            }
            break;
        case Op::STRCMP:
        case Op::INTCMP: {
            instruction.values = {value(params[0], line), value(params[1], line)};
            // StrCmp has two jump slots and IntCmp three. A missing one gets an empty token, which
            // resolves to the next instruction.
            const int jumps = spec->op == Op::STRCMP ? 2 : 3;
            for (int i = 0; i < jumps; ++i) {
                jump(instruction, i + 2 < count ? params[i + 2] : Token{}, line);
            }
            break;
        }
        case Op::INTOP: {
            instruction.variable = variable(params[0], line);
            // Parameters are variable, operand, operator, operand: "IntOp $0 $1 + 5" gives text
            // "+" and values [$1, 5]; "IntOp $0 $1 ~" gives values [$1].
            instruction.text = Narrow(params[2].text);
            const bool unary = UnaryIntOps().count(instruction.text) > 0;
            if (!unary && !BinaryIntOps().count(instruction.text)) {
                Fail(line, "unknown IntOp operator " + instruction.text);
            }
            if (count != (unary ? 3 : 4)) {
                Fail(line, "IntOp " + instruction.text + " expects " + (unary ? "one" : "two") +
                               " operands");
            }
            instruction.values.push_back(value(params[1], line));
            if (!unary) {
                instruction.values.push_back(value(params[3], line));
            }
            break;
        }
        case Op::GOTO:
            jump(instruction, params[0], line);
            break;
        case Op::IF_ERRORS:
            // IfErrors always gets two slots; a missing second one continues with the next
            // instruction.
            for (int i = 0; i < 2; ++i) {
                jump(instruction, i < count ? params[i] : Token{}, line);
            }
            break;
        case Op::CALL:
            useFunction(instruction, params[0], line);
            break;
        case Op::GET_FUNCTION_ADDRESS:
            instruction.variable = variable(params[0], line);
            useFunction(instruction, params[1], line);
            break;
        default:
            // The remaining ops, such as Push or CopyFiles, keep every parameter as a value.
            for (const Token& param : params) {
                instruction.values.push_back(value(param, line));
            }
            break;
    }
    // Pushed last, so jump() and useFunction() above recorded code.size() as this instruction's
    // index.
    block_->code.push_back(std::move(instruction));
}

void Parser::addPluginCall(const std::vector<Token>& tokens, int line) {
    const std::wstring& word = tokens[0].text;
    // Splits at the first "::", so "A::B::C" calls export "B::C" in plug-in "A".
    const size_t split = word.find(L"::");
    Instruction instruction;
    instruction.op = Op::PLUGIN_CALL;
    instruction.name = Narrow(word);
    instruction.line = line;
    instruction.plugin = Narrow(word.substr(0, split));
    instruction.exportName = Narrow(word.substr(split + 2));
    // The plug-in name must be non-empty, free of slashes and not start with '.'.
    if (instruction.plugin.empty() || instruction.exportName.empty() ||
        instruction.plugin.find_first_of("/\\") != std::string::npos ||
        instruction.plugin[0] == '.') {
        Fail(line, "bad plug-in call " + Narrow(word) + " (expected Plugin::Function)");
    }
    // Plug-in calls take any number of parameters, each as a value.
    for (size_t i = 1; i < tokens.size(); ++i) {
        instruction.values.push_back(value(tokens[i], line));
    }
    block_->code.push_back(std::move(instruction));
}

// Splits a parameter into literal text and variables; $$ is a dollar sign and
// $\n $\r $\t $\" $\' $\` are escapes.
//   "$INSTDIR\bin"  =>  [$INSTDIR] ["\bin"]      "cost: $$5"  =>  ["cost: $5"]
Value Parser::value(const Token& token, int line) const {
    // Names are tried in order and matched as prefixes, so "$R1" is the variable R1 and
    // "$INSTDIRX" is $INSTDIR followed by the text "X". Since single digits come last, "$10" is $1
    // followed by "0".
    static const std::vector<std::pair<std::wstring, int>> kNames = [] {
        std::vector<std::pair<std::wstring, int>> names = {{L"INSTDIR", VAR_INSTDIR},
                                                           {L"EXEDIR", VAR_EXEDIR}};
        for (int i = 0; i < 10; ++i) {
            names.emplace_back(L"R" + std::to_wstring(i), VAR_R0 + i);
        }
        for (int i = 0; i < 10; ++i) {
            names.emplace_back(std::to_wstring(i), VAR_0 + i);
        }
        return names;
    }();
    const std::wstring& text = token.text;
    Value result;
    std::wstring literal;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != L'$') {
            literal += text[i++];
            continue;
        }
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
        if (next == L'$') {
            literal += L'$';
            i += 2;
            continue;
        }
        if (next == L'\\') {
            const wchar_t escaped = i + 2 < text.size() ? text[i + 2] : L'\0';
            if (escaped == L'n') {
                literal += L'\n';
            } else if (escaped == L'r') {
                literal += L'\r';
            } else if (escaped == L't') {
                literal += L'\t';
            } else if (IsQuote(escaped)) {
                literal += escaped;
            } else if (escaped == L'\0') {
                Fail(line, "a $\\ escape at the end of a parameter");
            } else {
                Fail(line, "unknown escape $\\" + Narrow(std::wstring(1, escaped)));
            }
            i += 3;
            continue;
        }
        int found = -1;
        for (const auto& [name, index] : kNames) {
            if (text.compare(i + 1, name.size(), name) == 0) {
                found = index;
                i += 1 + name.size();
                break;
            }
        }
        if (found < 0) {
            // A $ followed by a non-word character or by nothing stays as text: "50$ " keeps its
            // dollar sign. A $ followed by a word that matches no variable, such as $FOO, fails.
            if (!IsWordChar(next)) {
                literal += text[i++];
                continue;
            }
            size_t end = i + 1;
            while (end < text.size() && IsWordChar(text[end])) {
                ++end;
            }
            Fail(line, "unknown variable " + Narrow(text.substr(i, end - i)));
        }
        // Pending text is flushed first, so pieces keep their order; -1 marks a text piece.
        if (!literal.empty()) {
            result.pieces.push_back({-1, literal});
            literal.clear();
        }
        result.pieces.push_back({found, {}});
    }
    // An empty token returns a Value with no pieces.
    if (!literal.empty()) {
        result.pieces.push_back({-1, literal});
    }
    return result;
}

int Parser::variable(const Token& token, int line) const {
    const Value parsed = value(token, line);
    // The token must be exactly one variable: "$0x" gives two pieces and fails.
    if (parsed.pieces.size() != 1 || parsed.pieces[0].variable < 0) {
        Fail(line, "expected a variable, got " + Narrow(token.text));
    }
    return parsed.pieces[0].variable;
}

// Jump targets: a label, +N / -N instructions from here, or "" / 0 for the next.
void Parser::jump(Instruction& instruction, const Token& token, int line) {
    // A -1 placeholder, filled in by resolveJumps when the block closes.
    instruction.jumps.push_back(-1);
    jumps_.push_back({block_->code.size(), instruction.jumps.size() - 1, token.text, line});
}

// The open block is the last element of its vector, so its index is size minus one.
void Parser::useFunction(Instruction& instruction, const Token& token, int line) {
    functionUses_.push_back(
        {blockIsFunction_,
         static_cast<size_t>((blockIsFunction_ ? functions.size() : sections.size()) - 1),
         block_->code.size(), Narrow(token.text), line});
}

void Parser::resolveJumps() {
    const long size = static_cast<long>(block_->code.size());
    for (const Pending& pending : jumps_) {
        const std::wstring& target = pending.target;
        const long here = static_cast<long>(pending.instruction);
        long to = here + 1;
        // "+N" or "-N" with up to six digits counts instructions from this one. A target may equal
        // size, meaning the end of the block: at instruction 2 of 5, "+3" gives 5 and is accepted,
        // while "+4" fails.
        const bool relative = !target.empty() && (target[0] == L'+' || target[0] == L'-') &&
                              IsDigits(target.substr(1)) && target.size() < 8;
        if (relative) {
            const long offset = std::stol(target.substr(1));
            to = target[0] == L'+' ? here + offset : here - offset;
            if (to < 0 || to > size) {
                Fail(pending.line, "jump " + Narrow(target) + " leaves the " +
                                       (blockIsFunction_ ? "Function" : "Section"));
            }
        } else if (!target.empty() && target != L"0") {
            const auto label = labels_.find(target);
            if (label == labels_.end()) {
                Fail(pending.line, "label " + Narrow(target) + " is not defined in this " +
                                       (blockIsFunction_ ? "Function" : "Section"));
            }
            to = static_cast<long>(label->second);
        }
        block_->code[pending.instruction].jumps[pending.slot] = static_cast<int>(to);
    }
    jumps_.clear();
    labels_.clear();
}

}  // namespace

// Maps a variable index back to its script spelling, and "$?" for any other index.
std::string VariableName(int variable) {
    if (variable >= VAR_0 && variable < VAR_0 + 10) {
        return "$" + std::to_string(variable - VAR_0);
    }
    if (variable >= VAR_R0 && variable < VAR_R0 + 10) {
        return "$R" + std::to_string(variable - VAR_R0);
    }
    switch (variable) {
        case VAR_CMDLINE:
            return "$CMDLINE";
        case VAR_INSTDIR:
            return "$INSTDIR";
        case VAR_OUTDIR:
            return "$OUTDIR";
        case VAR_EXEDIR:
            return "$EXEDIR";
        case VAR_LANGUAGE:
            return "$LANGUAGE";
        default:
            return "$?";
    }
}

// The previous functions and sections are cleared first, so every failed load leaves none.
bool Script::load(const std::filesystem::path& file,
                  const std::map<std::string, std::string>& defines, std::string& error) {
    fileName_ = file.string();
    functions_.clear();
    sections_.clear();
    std::error_code ec;
    // The error_code form reports a missing or unreadable path as false rather than throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = fileName_ + ": no such script file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        error = fileName_ + ": cannot read the script";
        return false;
    }
    // Only ScriptError is caught; it becomes the "file:line: reason" message.
    Parser parser(defines);
    try {
        parser.parse(bytes.str());
    } catch (const ScriptError& e) {
        error = fileName_ + ":" + std::to_string(e.line) + ": " + e.reason;
        return false;
    }
    // The parsed blocks are taken only after a parse with no error.
    functions_ = std::move(parser.functions);
    sections_ = std::move(parser.sections);
    return true;
}

// Linear search; openBlock keeps function names unique, and -1 means there is no such function.
int Script::findFunction(const std::string& name) const {
    for (size_t i = 0; i < functions_.size(); ++i) {
        if (functions_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace nsis_host
