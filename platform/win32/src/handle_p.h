// The kernel-object handle table shared by the stand-ins. A HANDLE is an
// opaque number that maps to a shared object; CloseHandle drops the table's
// reference. Safe from any thread.
#pragma once

#include <memory>

#include "winnt.h"

namespace standin {

// The base of every object behind a handle. Objects own system resources
// (descriptors, pidfds) and are shared only through the table.
class KernelObject {
public:
    KernelObject() = default;
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
};

// A new handle for the object; never null or INVALID_HANDLE_VALUE.
HANDLE MakeHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null for an unknown or closed handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Removes the handle; false when it was not open.
[[nodiscard]] bool ReleaseHandle(HANDLE handle);

}  // namespace standin
