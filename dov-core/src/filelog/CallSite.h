// What a logging statement knows at compile time.
#pragma once

#include <memory>
#include <string>

namespace timber {

struct Leaf;

// The source file, function and line of one logging statement, reduced once
// (file to its base name, function to "ns::Class::function") and then used for
// every record the statement builds. Immutable; any thread may use it.
class CallSite {
public:
    CallSite(const char* path, const char* compilerFunction, int line);

    // A new record of `level` from this statement, with an empty tag.
    std::shared_ptr<Leaf> makeLeaf(int level) const;

    const std::string& file() const { return file_; }
    const std::string& function() const { return function_; }

private:
    std::string file_;
    std::string function_;
    std::string line_;
};

}  // namespace timber
