/*
 * Checks a record against the sink's filter and, if it passes, hands the sink's formatted line to
 * its writer. The wide form sets the tag before that check.
 */
#include "filelog/Tree.h"

#include "filelog/Leaf.h"

namespace timber {

Tree::~Tree() = default;

void Tree::logLeaf(const std::string& message, const std::shared_ptr<Leaf>& leaf) {
    if (!isLoggable(leaf->tag, leaf->level)) {
        return;
    }
    log(leaf->level, leaf->tag, formatMessage(message, leaf));
}

void Tree::logLeaf(const std::shared_ptr<Leaf>& leaf, const std::string& tag,
                   const std::wstring& message) {
    // The tag is set before the check, so isLoggable and log both see the new tag, even when the
    // record is dropped.
    leaf->tag = tag;
    if (!isLoggable(leaf->tag, leaf->level)) {
        return;
    }
    log(leaf->level, leaf->tag, formatMessage(message, leaf));
}

}  // namespace timber
