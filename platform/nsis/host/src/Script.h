// An installer script in the subset of NSIS syntax that the host plays, read
// and checked whole before anything runs. See docs/NSIS-HOST.md for the
// language; the parser resolves every define, variable, label, jump and
// function name here, so running a script can only fail on what happens at
// run time.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace nsis_host {

// The variables, numbered as in the installer's variables block
// (nsis::INST_0 ...).
enum Variable : int {
    VAR_0 = 0,    // $0 .. $9 are 0 .. 9
    VAR_R0 = 10,  // $R0 .. $R9 are 10 .. 19
    VAR_CMDLINE = 20,
    VAR_INSTDIR = 21,
    VAR_OUTDIR = 22,
    VAR_EXEDIR = 23,
    VAR_LANGUAGE = 24,
    VAR_COUNT = 25,  // size of the variables block, in strings
};

// "$0", "$R3", "$INSTDIR", "$CMDLINE".
std::string VariableName(int variable);

// A parameter as written: literal text and variables, joined when it runs.
struct Value {
    struct Piece {
        int variable = -1;  // -1: literal text
        std::wstring text;
    };
    std::vector<Piece> pieces;
};

enum class Op {
    PUSH,
    POP,
    EXCH,
    STRCPY,
    STRCMP,
    INTOP,
    INTCMP,
    GOTO,
    CALL,
    RETURN,
    GET_FUNCTION_ADDRESS,
    DETAIL_PRINT,
    SLEEP,
    CREATE_DIRECTORY,
    COPY_FILES,
    DELETE,
    RMDIR,
    CLEAR_ERRORS,
    SET_ERRORS,
    IF_ERRORS,
    ABORT,
    QUIT,
    PLUGIN_CALL,
};

struct Instruction {
    Op op = Op::RETURN;
    std::string name;  // as the language spells it: "StrCpy", "Halvorin::NsInit"
    int line = 0;
    std::vector<Value> values;       // the parameters that are values, in order
    std::vector<int> jumps;          // absolute targets in the block; the block's size ends it
    int variable = -1;               // destination variable, or Exch's variable
    int count = -1;                  // Exch's depth
    int function = -1;               // Call and GetFunctionAddress: index into functions()
    std::string text;                // IntOp's operator
    std::vector<std::string> flags;  // "/r", "/SILENT", ... in lower case
    std::string plugin;              // plug-in call: "Halvorin"
    std::string exportName;          // plug-in call: "NsInit"
};

struct Block {
    std::string name;  // function name, or section name (may be empty)
    int line = 0;
    std::vector<Instruction> code;
};

class Script {
public:
    Script() = default;

    // Reads and checks `file`. `defines` (from the command line) come first and
    // win over a script's !define of the same name. False on the first error,
    // with `error` as "file:line: reason".
    [[nodiscard]] bool load(const std::filesystem::path& file,
                            const std::map<std::string, std::string>& defines, std::string& error);

    const std::vector<Block>& functions() const { return functions_; }
    const std::vector<Block>& sections() const { return sections_; }
    // Index of the function called `name`, or -1.
    int findFunction(const std::string& name) const;
    // The file as named to load(), for messages.
    const std::string& fileName() const { return fileName_; }

private:
    std::string fileName_;
    std::vector<Block> functions_;
    std::vector<Block> sections_;
};

}  // namespace nsis_host
