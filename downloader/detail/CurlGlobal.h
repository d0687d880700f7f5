// The process-wide libcurl set-up and the share handle of every transfer.
#pragma once

#include <curl/curl.h>

namespace DOWNLOADER {

// Initialises libcurl for the process and makes the share handle; only the
// first call does anything. Call it before any download thread starts.
void curlGlobalInit();
// Releases the share handle and libcurl, when they were set up. Nothing may
// transfer afterwards, and curlGlobalInit() does not set them up again.
void curlGlobalCleanup();
// The share handle (DNS and TLS session caches shared by all transfers),
// made on first use; null after curlGlobalCleanup().
CURLSH* curlShareHandle();

}  // namespace DOWNLOADER
