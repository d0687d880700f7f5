/*
 * Holds the process-wide libcurl state: a once-only global init, a once-only share handle and a
 * cleanup that releases both. The share handle's lock callbacks map DNS and TLS session data to
 * two static mutexes. If cleanup runs before the handle was ever made, the once-block sees
 * gCleanedUp and returns, which uses up its once_flag, so the handle stays null for good.
 */
#include "downloader/detail/CurlGlobal.h"

#include <atomic>
#include <mutex>

namespace DOWNLOADER {

namespace {

// The share handle locks one of these per kind of shared data. They live as
// long as the library is loaded.
std::mutex gDnsMutex;
std::mutex gTlsSessionMutex;

std::once_flag gGlobalInitOnce;
std::atomic<bool> gGlobalInitDone{false};
std::once_flag gShareOnce;
std::atomic<CURLSH*> gShare{nullptr};
std::atomic<bool> gCleanedUp{false};

// Only DNS and TLS session data are shared, so other kinds get no mutex and the lock and unlock
// callbacks do nothing for them.
std::mutex* mutexFor(curl_lock_data data) {
    switch (data) {
        case CURL_LOCK_DATA_DNS:
            return &gDnsMutex;
        case CURL_LOCK_DATA_SSL_SESSION:
            return &gTlsSessionMutex;
        default:
            return nullptr;
    }
}

void lockShared(CURL*, curl_lock_data data, curl_lock_access, void*) {
    if (std::mutex* mutex = mutexFor(data)) {
        mutex->lock();
    }
}

void unlockShared(CURL*, curl_lock_data data, void*) {
    if (std::mutex* mutex = mutexFor(data)) {
        mutex->unlock();
    }
}

}  // namespace

void curlGlobalInit() {
    std::call_once(gGlobalInitOnce, [] {
        // The flag is set only on success, so cleanup calls curl_global_cleanup only to balance an
        // init that worked.
        if (curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK) {
            gGlobalInitDone = true;
        }
    });
    curlShareHandle();
}

CURLSH* curlShareHandle() {
    std::call_once(gShareOnce, [] {
        if (gCleanedUp) {
            return;
        }
        CURLSH* share = curl_share_init();
        if (share == nullptr) {
            return;
        }
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lockShared);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlockShared);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        gShare = share;
    });
    return gShare;
}

void curlGlobalCleanup() {
    gCleanedUp = true;
    // exchange(nullptr) releases the handle at most once, even when cleanup is called twice.
    if (CURLSH* share = gShare.exchange(nullptr)) {
        curl_share_cleanup(share);
    }
    if (gGlobalInitDone.exchange(false)) {
        curl_global_cleanup();
    }
}

}  // namespace DOWNLOADER
