// The core library's process-wide store of shared objects.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "utils/Any.h"

namespace n11 {

// A map from text keys to shared objects of any type, each held as a
// std::shared_ptr in an n11::Any; the store is one owner of every object in
// it. The process-wide store is n11::nston::Get<n11::KVPool>(). It has no lock:
// callers that share it between threads serialise their calls.
class KVPool {
public:
    KVPool() = default;
    KVPool(const KVPool&) = delete;
    KVPool& operator=(const KVPool&) = delete;

    // Builds a new T (default constructor) and stores it under `key`,
    // replacing what the key held (which loses the store as an owner).
    template <class T>
    std::shared_ptr<T> Make(const std::string& key) {
        auto object = std::make_shared<T>();
        values_[key] = Any(object);
        return object;
    }

    // The object under `key`; empty when the key is missing or holds another
    // type. Never throws or prints.
    template <class T>
    std::shared_ptr<T> Get(const std::string& key) const {
        const auto it = values_.find(key);
        if (it == values_.end() || it->second.type() != typeid(std::shared_ptr<T>)) {
            return nullptr;
        }
        return it->second.Cast<std::shared_ptr<T>>();
    }

    // Removes `key` and releases the store's ownership of its object; a
    // missing key does nothing.
    void Erase(const std::string& key);

private:
    std::map<std::string, Any> values_;
};

}  // namespace n11
