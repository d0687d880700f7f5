/*
 * Implements the plug-in side of the installer interface over process-wide values that
 * recordhost() stores: the string size, the variables block, the stack top and the extra
 * parameters. Pops and pushes act directly on the list behind the recorded top pointer. They
 * allocate and free entries with the host's allocator, so either side can free what the other
 * pushed. Until recordhost() runs, pops find nothing and pushes are dropped.
 */
#include "nsis/pluginapi.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "StackEntry.h"

namespace nsis {

namespace {

// Plain process-wide values in the installer's own interface; atomics here,
// because "nsisUninstallEvent" runs exports on a pool worker while the GUI
// thread may read them.
std::atomic<int> gStringSize{0};
std::atomic<WCHAR*> gVariables{nullptr};
std::atomic<stack_t**> gStackTop{nullptr};
std::atomic<extra_parameters*> gExtra{nullptr};

// The longest text popint() reads, without the terminator.
constexpr int kIntTextUnits = 127;

// Unlinks the top entry; null on an empty or unrecorded stack.
stack_t* TakeTop() {
    stack_t** top = gStackTop.load(std::memory_order_relaxed);
    if (!top || !*top) {
        return nullptr;
    }
    stack_t* entry = *top;
    *top = entry->next;
    return entry;
}

// The value starts as `base`, which never passes the final check, so any non-digit returns -1; 'f'
// in base 10 reads as 15 and is rejected as well.
int DigitValue(WCHAR c, int base) {
    int value = base;
    if (c >= L'0' && c <= L'9') {
        value = static_cast<int>(c - L'0');
    } else if (c >= L'a' && c <= L'f') {
        value = static_cast<int>(c - L'a') + 10;
    } else if (c >= L'A' && c <= L'F') {
        value = static_cast<int>(c - L'A') + 10;
    }
    return value < base ? value : -1;
}

}  // namespace

void recordhost(int string_size, WCHAR* variables, stack_t** stacktop, extra_parameters* extra) {
    gStringSize.store(string_size, std::memory_order_relaxed);
    gVariables.store(variables, std::memory_order_relaxed);
    gStackTop.store(stacktop, std::memory_order_relaxed);
    gExtra.store(extra, std::memory_order_relaxed);
}

int hoststringsize() { return gStringSize.load(std::memory_order_relaxed); }

extra_parameters* hostextra() { return gExtra.load(std::memory_order_relaxed); }

int popstring(WCHAR* str) { return popstringn(str, hoststringsize()); }

int popstringn(WCHAR* str, int maxlen) {
    stack_t* entry = TakeTop();
    if (!entry) {
        return 1;
    }
    // The entry is removed and freed even when there is no buffer. The copy keeps at most maxlen -
    // 1 units and always ends with a terminator.
    if (str && maxlen > 0) {
        int i = 0;
        for (; i < maxlen - 1 && entry->text[i] != 0; ++i) {
            str[i] = entry->text[i];
        }
        str[i] = 0;
    }
    detail::DeleteStackEntry(entry);
    return 0;
}

int popint() {
    WCHAR text[kIntTextUnits + 1] = {};
    if (popstringn(text, kIntTextUnits + 1) != 0) {
        return 0;
    }
    return parseint(text);
}

void pushstring(const WCHAR* str) {
    stack_t** top = gStackTop.load(std::memory_order_relaxed);
    if (!top) {
        return;
    }
    const int size = hoststringsize();
    stack_t* entry = detail::NewStackEntry(size);
    if (!entry) {
        return;
    }
    // Text is cut to the string size less one, and the entry came zeroed, so it ends terminated; a
    // null str pushes an empty entry.
    for (int i = 0; str && i < size - 1 && str[i] != 0; ++i) {
        entry->text[i] = str[i];
    }
    entry->next = *top;
    *top = entry;
}

void pushint(int value) { pushstring(std::to_wstring(value).c_str()); }

int parseint(const WCHAR* text) {
    if (!text) {
        return 0;
    }
    // "0x10" => base 16 from "10"; "017" => base 8 from "17"; "-5" => base 10 from "5"
    int base = 10;
    bool negative = false;
    const WCHAR* p = text;
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == L'0' && DigitValue(p[1], 8) >= 0) {
        base = 8;
        p += 1;
    } else if (p[0] == L'-') {
        negative = true;
        p += 1;
    }
    // Digits accumulate in unsigned 32-bit arithmetic, so values past INT_MAX come out negative:
    // "4294967295" gives -1, and longer ones wrap modulo 2^32.
    uint32_t value = 0;
    for (int digit = DigitValue(*p, base); digit >= 0; digit = DigitValue(*++p, base)) {
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    }
    if (negative) {
        value = 0u - value;
    }
    return static_cast<int>(value);
}

}  // namespace nsis
