// The producer's own diagnostics, written to the debugger output with the
// prefix "[logproducer] ". Never given keys, secrets or tokens.
#pragma once

namespace logproducer {

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace logproducer
