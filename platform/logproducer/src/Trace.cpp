/*
 * Formats a printf-style message and writes it, prefixed and ending in a newline, to the debugger
 * output.
 */
#include "Trace.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace logproducer {

void Trace(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 1023 bytes.
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    OutputDebugStringA((std::string("[logproducer] ") + text + "\n").c_str());
}

}  // namespace logproducer
