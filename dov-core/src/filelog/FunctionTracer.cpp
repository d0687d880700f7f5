/*
 * Each trace builds a Verbose record with the stored function and line, an empty tag and an empty
 * file, and sends it through the registry's wide path.
 */
#include "filelog/FunctionTracer.h"

#include <memory>

#include "filelog/Forest.h"
#include "filelog/Leaf.h"

namespace timber {

FunctionTracer::FunctionTracer(const std::string& file, const std::string& function, int line)
    : file(file), function(function), line(line) {
    trace(L"Enter Function");
}

FunctionTracer::~FunctionTracer() { trace(L"Exit Function"); }

void FunctionTracer::trace(const wchar_t* text) const {
    try {
        auto leaf = std::make_shared<Leaf>(Verbose, std::string(), std::string(), function,
                                           std::to_string(line));
        // The text goes in as an argument to "%ls", so it is never read as a format.
        Forest::instance().logW(leaf, L"%ls", text);
    } catch (...) {
        // Tracing never throws, least of all from a destructor.
    }
}

}  // namespace timber
