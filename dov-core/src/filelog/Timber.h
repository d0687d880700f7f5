// The logging call site of the timber core. A source file logs with
//     TIMBER_LOG(timber::Info, "install path %s", path.c_str());
// The format is printf-style and checked by the compiler. Every record carries
// the time, process, thread, level, source file base name, line and function.
#pragma once

#include <memory>
#include <string>

#include "filelog/CallSite.h"
#include "filelog/Forest.h"
#include "filelog/Leaf.h"
#include "filelog/TimberUtils.h"

// The build names the compiler's text of the enclosing function (MSVC's
// __FUNCTION__, GCC's and Clang's __PRETTY_FUNCTION__).
#ifndef TIMBER_FUNCTION_NAME
#error "TIMBER_FUNCTION_NAME is defined by the dovcore target"
#endif

namespace timber {
// Builds the registry while the statics of every logging file are initialised,
// so that it exists from the moment the library is loaded.
[[maybe_unused]] static Forest& kFileForest = Forest::instance();
}  // namespace timber

// The enclosing function as "ns::Class::function" (a std::string).
#define TIMBER_FUNCTION ::timber::functionName(TIMBER_FUNCTION_NAME)

// Logs one record at `level` (a timber::Level) with a printf-style format and
// its arguments. The call site is reduced once per statement.
#define TIMBER_LOG(level, ...)                                                                    \
    do {                                                                                          \
        static const ::timber::CallSite timberCallSite(__FILE__, TIMBER_FUNCTION_NAME, __LINE__); \
        ::timber::Forest::instance().log(timberCallSite.makeLeaf(level), __VA_ARGS__);            \
    } while (false)
