/*
 * Reduces a logging statement's location once at construction and copies the stored strings into
 * each new Leaf, with an empty tag.
 */
#include "filelog/CallSite.h"

#include "filelog/Leaf.h"
#include "filelog/TimberUtils.h"

namespace timber {

CallSite::CallSite(const char* path, const char* compilerFunction, int line)
    : file_(baseName(path)),
      function_(functionName(compilerFunction)),
      line_(std::to_string(line)) {}

std::shared_ptr<Leaf> CallSite::makeLeaf(int level) const {
    return std::make_shared<Leaf>(level, std::string(), file_, function_, line_);
}

}  // namespace timber
