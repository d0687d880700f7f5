// Allocation of string stack entries. The host frees what a plug-in pushes and
// a plug-in frees what the host pushed, so both sides use the allocator that
// the installer uses: GlobalAlloc on Windows, malloc elsewhere.
#pragma once

#include "nsis/pluginapi.h"

namespace nsis::detail {

// A zeroed entry with room for `units` WCHARs of text (at least one, for the
// terminator). Null when memory is exhausted.
stack_t* NewStackEntry(int units);
void DeleteStackEntry(stack_t* entry);

}  // namespace nsis::detail
