// Lazily created process-wide instances of the core library.
#pragma once

#include <list>
#include <memory>
#include <mutex>

namespace n11 {

// Deletes an instance made by n11::nston::Get.
template <class T>
struct StonDestoryer {
    void operator()(T* instance) const { delete instance; }
};

namespace nston {

// A handle on one type's instance, registered in the holder list when the
// instance is first made.
class AbstractObject {
public:
    AbstractObject() = default;
    virtual ~AbstractObject();
    AbstractObject(const AbstractObject&) = delete;
    AbstractObject& operator=(const AbstractObject&) = delete;

    // Releases the type's instance (deleted once no other owner holds it).
    virtual void Destroy() = 0;
    // The type's instance, or null when there is none.
    virtual void* Get() = 0;
};

// Every holder made so far, oldest first; guarded by initHolderListMutex().
// Holders live until process exit.
std::list<std::unique_ptr<AbstractObject>>& initHolderList();
std::mutex& initHolderListMutex();

template <class T>
class Object : public AbstractObject {
public:
    // The type's lock and its instance pointer (empty until the first Get).
    static std::mutex& getMutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::shared_ptr<T>& getInstancePtr() {
        static std::shared_ptr<T> instance;
        return instance;
    }

    void Destroy() override {
        std::lock_guard<std::mutex> lock(getMutex());
        getInstancePtr().reset();
    }
    void* Get() override {
        std::lock_guard<std::mutex> lock(getMutex());
        return getInstancePtr().get();
    }
};

// The process-wide T, made with `new T()` on the first call from any thread
// and kept until process exit. Takes T's lock, then (only when making the
// instance) the holder list's lock, never the other way round.
template <class T>
std::shared_ptr<T> Get() {
    std::lock_guard<std::mutex> lock(Object<T>::getMutex());
    std::shared_ptr<T>& instance = Object<T>::getInstancePtr();
    if (!instance) {
        {
            std::lock_guard<std::mutex> listLock(initHolderListMutex());
            initHolderList().push_back(std::make_unique<Object<T>>());
        }
        instance = std::shared_ptr<T>(new T(), StonDestoryer<T>());
    }
    return instance;
}

}  // namespace nston
}  // namespace n11
