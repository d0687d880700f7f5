/*
 * Allocates entries zeroed and terminated with calloc; a size of one or less still gets one WCHAR.
 */
#include <cstdlib>

#include "StackEntry.h"

namespace nsis::detail {

stack_t* NewStackEntry(int units) {
    const size_t count = units > 1 ? static_cast<size_t>(units) : 1;
    return static_cast<stack_t*>(std::calloc(1, sizeof(stack_t) + count * sizeof(WCHAR)));
}

void DeleteStackEntry(stack_t* entry) { std::free(entry); }

}  // namespace nsis::detail
