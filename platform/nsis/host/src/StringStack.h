// The installer's string stack as the host keeps it: a linked list of
// nsis::stack_t entries whose top pointer plug-ins receive and change directly.
//
// Plug-ins push and pop without telling the host, so the stack also keeps a
// picture of itself as last seen; takeChanges() compares the list with it to
// name what a plug-in popped and pushed since.
//
// Not thread-safe: the host calls it under its script lock, and plug-ins touch
// the list only while the script waits for them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "nsis/pluginapi.h"

namespace nsis_host {

class StringStack {
public:
    explicit StringStack(int stringSize);
    ~StringStack();
    StringStack(const StringStack&) = delete;
    StringStack& operator=(const StringStack&) = delete;

    nsis::stack_t** top() { return &top_; }
    int stringSize() const { return stringSize_; }

    // Pushes `text` cut to the string size; returns what was pushed.
    std::wstring push(const std::wstring& text);
    // Removes the top entry into `text`; false (text untouched) when empty.
    [[nodiscard]] bool pop(std::wstring& text);
    // Swaps the top entry with the one `depth` places below it (1: the second).
    // False when there are not that many entries.
    [[nodiscard]] bool exchange(size_t depth);
    // The text `depth` places below the top; empty when there is none.
    std::wstring peek(size_t depth) const;

    // The net change made by others since the picture was last taken: the
    // entries that went (topmost first, the order they were popped in) and
    // the entries that came (lowest first, the order they were pushed in).
    struct Changes {
        std::vector<std::wstring> popped;
        std::vector<std::wstring> pushed;
    };
    // Returns the changes and takes a new picture.
    Changes takeChanges();

private:
    using Picture = std::vector<std::pair<const nsis::stack_t*, std::wstring>>;
    // The entries as they are now, lowest first.
    Picture look() const;

    const int stringSize_;
    nsis::stack_t* top_ = nullptr;
    Picture picture_;
};

}  // namespace nsis_host
