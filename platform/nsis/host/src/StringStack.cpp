/*
 * Keeps the installer's string stack as a singly linked list of entries from the shared allocator,
 * top first, plus a picture of it listed bottom first. The host's own push adds its entry to the
 * picture, and its pop and exchange retake the picture. So only changes made by plug-ins through
 * top() show up when takeChanges() compares the list with the picture. The destructor frees
 * whatever entries remain, whoever pushed them.
 */
#include "StringStack.h"

#include <algorithm>

#include "StackEntry.h"

namespace nsis_host {

StringStack::StringStack(int stringSize) : stringSize_(stringSize) {}

StringStack::~StringStack() {
    while (top_) {
        nsis::stack_t* entry = top_;
        top_ = entry->next;
        nsis::detail::DeleteStackEntry(entry);
    }
}

std::wstring StringStack::push(const std::wstring& text) {
    // Room for text is one unit less than the string size, for the terminator; a size of 1 or less
    // leaves no room, so only an empty entry is pushed. Text also stops at its first embedded NUL:
    // with size 8, "abcdefghijk" becomes "abcdefg".
    const size_t room = stringSize_ > 1 ? static_cast<size_t>(stringSize_ - 1) : 0;
    const std::wstring cut = text.substr(0, std::min(text.find(L'\0'), room));
    nsis::stack_t* entry = nsis::detail::NewStackEntry(stringSize_);
    if (!entry) {
        throw std::bad_alloc();
    }
    std::copy(cut.begin(), cut.end(), entry->text);
    entry->next = top_;
    top_ = entry;
    // The new entry is appended as the picture's top, so the host's own push never shows up in
    // takeChanges().
    picture_.emplace_back(entry, cut);
    return cut;
}

bool StringStack::pop(std::wstring& text) {
    if (!top_) {
        return false;
    }
    nsis::stack_t* entry = top_;
    top_ = entry->next;
    text.assign(entry->text);
    nsis::detail::DeleteStackEntry(entry);
    picture_ = look();
    return true;
}

bool StringStack::exchange(size_t depth) {
    std::vector<nsis::stack_t*> entries;
    // Collects the top and the `depth` entries below it. With a, b, c, d on the stack and depth 2,
    // the list is a, b, c, which is relinked as c, b, a ahead of d.
    for (nsis::stack_t* entry = top_; entry && entries.size() <= depth; entry = entry->next) {
        entries.push_back(entry);
    }
    if (entries.size() <= depth) {
        return false;
    }
    nsis::stack_t* below = entries.back()->next;
    // Only the two ends trade places; the entries between keep their order, and the last one is
    // linked back to whatever lay below.
    std::swap(entries.front(), entries.back());
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i]->next = i + 1 < entries.size() ? entries[i + 1] : below;
    }
    top_ = entries.front();
    picture_ = look();
    return true;
}

std::wstring StringStack::peek(size_t depth) const {
    const nsis::stack_t* entry = top_;
    for (size_t i = 0; entry && i < depth; ++i) {
        entry = entry->next;
    }
    return entry ? std::wstring(entry->text) : std::wstring();
}

StringStack::Changes StringStack::takeChanges() {
    Picture now = look();
    // The entries nobody touched are the common bottom of both pictures; an
    // entry counts as touched when its address or its text differs, because a
    // freed entry's memory may come back for the next push.
    size_t kept = 0;
    while (kept < now.size() && kept < picture_.size() && now[kept] == picture_[kept]) {
        ++kept;
    }
    Changes changes;
    for (size_t i = picture_.size(); i > kept; --i) {
        changes.popped.push_back(picture_[i - 1].second);
    }
    for (size_t i = kept; i < now.size(); ++i) {
        changes.pushed.push_back(now[i].second);
    }
    picture_ = std::move(now);
    return changes;
}

StringStack::Picture StringStack::look() const {
    Picture entries;
    for (const nsis::stack_t* entry = top_; entry; entry = entry->next) {
        entries.emplace_back(entry, std::wstring(entry->text));
    }
    std::reverse(entries.begin(), entries.end());
    return entries;
}

}  // namespace nsis_host
