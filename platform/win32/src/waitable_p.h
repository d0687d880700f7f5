// Kernel objects that WaitForSingleObject can wait on.
#pragma once

#include "handle_p.h"

namespace standin {

class WaitableObject : public KernelObject {
public:
    // WAIT_OBJECT_0 once the object is signalled, WAIT_TIMEOUT after
    // `milliseconds` (INFINITE: no limit), WAIT_FAILED with the last error set.
    virtual DWORD Wait(DWORD milliseconds) = 0;
};

}  // namespace standin
