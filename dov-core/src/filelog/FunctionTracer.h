// Marks entry to and exit from a function in the log.
#pragma once

#include <string>

namespace timber {

// A scope object that logs "Enter Function" when built and "Exit Function"
// when destroyed, both at Verbose, with the function and line given here and
// no file (so the file sink writes no file-and-line part). Place one at the
// top of a function:
//     timber::FunctionTracer tracer(__FILE__, TIMBER_FUNCTION, __LINE__);
// Not copyable; it belongs to the thread whose scope holds it.
class FunctionTracer {
public:
    FunctionTracer(const std::string& file, const std::string& function, int line);
    ~FunctionTracer();
    FunctionTracer(const FunctionTracer&) = delete;
    FunctionTracer& operator=(const FunctionTracer&) = delete;

private:
    void trace(const wchar_t* text) const;

    std::string file;
    std::string function;
    int line;
};

}  // namespace timber
