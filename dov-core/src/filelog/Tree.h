// The sink interface of the timber logging core.
#pragma once

#include <memory>
#include <string>

namespace timber {

struct Leaf;

// A log sink. The registry (timber::Forest) calls logLeaf for every record,
// always under its own lock, so a tree sees one record at a time and needs no
// lock of its own for what logLeaf reaches. A tree reports nothing to the
// registry: its own failures stay inside it. A tree must not log through the
// registry from these functions (the registry's lock is held).
class Tree {
public:
    Tree() = default;
    virtual ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // Whether a record of this tag and level is written at all.
    virtual bool isLoggable(const std::string& tag, int level) = 0;
    // Writes one finished line.
    virtual void log(int level, const std::string& tag, const std::wstring& text) = 0;
    virtual void log(int level, const std::string& tag, const std::string& text) = 0;
    // Final flush and shut-down of the sink.
    virtual void close() = 0;
    // The finished line of a record: the sink's header, then the message.
    virtual std::wstring formatMessage(const std::wstring& message,
                                       const std::shared_ptr<Leaf>& leaf) = 0;
    virtual std::string formatMessage(const std::string& message,
                                      const std::shared_ptr<Leaf>& leaf) = 0;

    // Writes `message` for the record when the tree takes its tag and level.
    void logLeaf(const std::string& message, const std::shared_ptr<Leaf>& leaf);
    // The wide form first gives the record `tag`.
    void logLeaf(const std::shared_ptr<Leaf>& leaf, const std::string& tag,
                 const std::wstring& message);
};

}  // namespace timber
