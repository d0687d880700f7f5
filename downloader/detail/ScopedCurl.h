#pragma once

#include <curl/curl.h>

namespace DOWNLOADER {

// Holds one libcurl easy handle, made at construction (null when that
// failed); the destructor resets and cleans it up. The handle belongs to one
// thread at a time. Not copyable.
class ScopedCurl {
public:
    ScopedCurl() : easy_(curl_easy_init()) {}
    ~ScopedCurl() {
        if (easy_ != nullptr) {
            curl_easy_reset(easy_);
            curl_easy_cleanup(easy_);
        }
    }
    ScopedCurl(const ScopedCurl&) = delete;
    ScopedCurl& operator=(const ScopedCurl&) = delete;

    CURL* get() const { return easy_; }

private:
    CURL* easy_;
};

}  // namespace DOWNLOADER
