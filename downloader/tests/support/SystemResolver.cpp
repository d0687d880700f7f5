#include "SystemResolver.h"

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <cstring>

namespace downloader_test {

namespace {

constexpr char kInvalidSuffix[] = ".invalid";

std::atomic<int> gInvalidLookups{0};

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

// "host.invalid", "host.invalid." => true; "invalid.example" => false.
bool isUnderInvalid(const char* name) {
    if (name == nullptr) {
        return false;
    }
    size_t length = std::strlen(name);
    if (length > 0 && name[length - 1] == '.') {
        --length;
    }
    const size_t suffix = sizeof(kInvalidSuffix) - 1;
    return length > suffix && strncasecmp(name + length - suffix, kInvalidSuffix, suffix) == 0;
}

}  // namespace

int InvalidNameLookups() { return gInvalidLookups.load(); }

}  // namespace downloader_test

// Defined in the test program, this getaddrinfo comes before the C library's
// for every caller in the process; the C library's is the next one.
extern "C" __attribute__((visibility("default"))) int getaddrinfo(const char* node,
                                                                  const char* service,
                                                                  const addrinfo* hints,
                                                                  addrinfo** result) {
    if (downloader_test::isUnderInvalid(node)) {
        ++downloader_test::gInvalidLookups;
        if (result != nullptr) {
            *result = nullptr;
        }
        return EAI_NONAME;
    }
    static const auto next =
        reinterpret_cast<downloader_test::GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (next == nullptr) {
        return EAI_SYSTEM;
    }
    return next(node, service, hints, result);
}
