/*
 * Allocates zeroed entries with GlobalAlloc(GPTR) and frees them with GlobalFree; sizes below two
 * get one WCHAR.
 */
#include "StackEntry.h"

namespace nsis::detail {

stack_t* NewStackEntry(int units) {
    const SIZE_T count = units > 1 ? static_cast<SIZE_T>(units) : 1;
    return static_cast<stack_t*>(GlobalAlloc(GPTR, sizeof(stack_t) + count * sizeof(WCHAR)));
}

void DeleteStackEntry(stack_t* entry) { GlobalFree(entry); }

}  // namespace nsis::detail
