// The singleton base of the installer's process-wide managers.
#pragma once

namespace PULIB {

// Gives T (which derives from CSingleSingleton<T>) one process-wide instance,
// built on the first getInstance from any thread (the language's thread-safe
// initialisation of local statics) and destroyed at process exit, in reverse
// order of construction. A T whose constructor is not public befriends
// CSingleSingleton<T>.
template <class T>
class CSingleSingleton {
public:
    static T& getInstance() {
        static T instance;
        return instance;
    }

    CSingleSingleton(const CSingleSingleton&) = delete;
    CSingleSingleton& operator=(const CSingleSingleton&) = delete;

protected:
    CSingleSingleton() = default;
    ~CSingleSingleton() = default;
};

}  // namespace PULIB
