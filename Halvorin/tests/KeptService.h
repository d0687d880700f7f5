// The services of the windows that a test makes.
#pragma once

#include <vector>

// A window's service lives until the process ends: the window never deletes
// it, as its tasks may still run on the pool. A test's windows go long before
// the test process ends, so the process keeps their services to its end, as
// an installer process does, rather than leave them unreachable.
inline void KeepForTheProcess(const void* service) {
    static auto* kept = new std::vector<const void*>();  // never freed, like the services
    kept->push_back(service);
}
