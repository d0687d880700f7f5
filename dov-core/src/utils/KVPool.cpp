/*
 * Erase of the key store: a missing key is left alone.
 */
#include "utils/KVPool.h"

namespace n11 {

void KVPool::Erase(const std::string& key) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
    }
}

}  // namespace n11
