// The downloader's setting, state and result enumerations, and the names of the
// results.
#pragma once

#include "downloader/DownloaderExport.h"

namespace DOWNLOADER {

// The outcome of an operation or a download. GetResultString names each value;
// keep its table in step with this enumeration.
enum Result : int {
    SUCCESSED = 0,                             // success
    UNKNOWN_ERROR = 1,                         // no slice could be started
    INVALID_URL = 2,                           // start with an empty URL
    INVALID_INDEX_FORMAT = 3,                  // resume index unreadable (fresh start)
    INVALID_TARGET_FILE_PATH = 4,              // start with an empty target path
    INVALID_THREAD_NUM = 5,                    // thread count above 100
    INVALID_HASH_POLICY = 6,                   // not used
    INVALID_SLICE_POLICY = 7,                  // slice policy outside 0..3
    INVALID_NETWORK_CONN_TIMEOUT = 8,          // not used
    INVALID_NETWORK_READ_TIMEOUT = 9,          // not used
    INVALID_FETCH_FILE_INFO_RETRY_TIMES = 10,  // not used
    ALREADY_DOWNLOADING = 11,                  // refused while a download runs, or its target
                                               // is another download's
    CANCELED = 12,                             // the download was stopped
    RENAME_TMP_FILE_FAILED = 13,               // the finished file could not be moved (or the
                                               // temporary file is no longer its own)
    OPEN_INDEX_FILE_FAILED = 14,               // no resume index (fresh start)
    TMP_FILE_EXPIRED = 15,                     // index too old or the file changed (fresh start)
    INIT_CURL_FAILED = 16,                     // a transfer handle could not be made
    INIT_CURL_MULTI_FAILED = 17,               // the transfer group could not be made
    SET_CURL_OPTION_FAILED = 18,               // a transfer's range was refused
    ADD_CURL_HANDLE_FAILED = 19,               // a transfer could not join the group
    CREATE_TARGET_FILE_FAILED = 20,            // the temporary (or lock) file could not be made
    CREATE_TMP_FILE_FAILED = 21,               // not used
    OPEN_TMP_FILE_FAILED = 22,                 // the indexed temporary file did not open
    URL_DIFFERENT = 23,                        // not used
    TMP_FILE_SIZE_ERROR = 24,                  // the temporary file has the wrong size
    TMP_FILE_CANNOT_RW = 25,                   // the indexed temporary file is missing
    FLUSH_TMP_FILE_FAILED = 26,                // received bytes could not be written to the
                                               // temporary file (a full disk, an I/O error)
    UPDATE_INDEX_FILE_FAILED = 27,             // not used (index write failures are logged)
    SLICE_DOWNLOAD_FAILED = 28,                // bytes missing at the end: a transfer failed
    HASH_VERIFY_NOT_PASS = 29,                 // the hash or Content-MD5 differs
    CALCULATE_HASH_FAILED = 30,                // the hash could not be computed
    FETCH_FILE_INFO_FAILED = 31,               // the file-information request failed
    UNSURE_DOWNLOAD_COMPLETED = 32,            // nothing could be verified
    REDIRECT_URL_DIFFERENT = 33,               // the index's redirect URL differs (fresh start)
};

// How a file is split into byte ranges.
enum SlicePolicy : int {
    SLICE_POLICY_AUTO = 0,    // one slice up to 15 MiB, else 10 MiB slices
    SLICE_POLICY_SIZE = 1,    // slices of the given size
    SLICE_POLICY_COUNT = 2,   // the given number of slices (plus one for a remainder)
    SLICE_POLICY_DIRECT = 3,  // one transfer, no file information, no resume
};

// The hash of the finished file.
enum HashType : int {
    HASH_TYPE_MD5 = 0,
    HASH_TYPE_CRC32 = 1,
    HASH_TYPE_SHA1 = 2,
    HASH_TYPE_SHA256 = 3,
    HASH_TYPE_XXH3_128 = 4,
};

// When the expected hash is tested; any other value: never.
enum HashVerifyPolicy : int {
    HASH_VERIFY_ALWAYS = 0,           // whenever an expected hash is set
    HASH_VERIFY_IF_SIZE_UNKNOWN = 1,  // only when the server gave no size
};

enum DownloadState : int {
    DOWNLOAD_STATE_IDLE = 0,         // no download runs
    DOWNLOAD_STATE_DOWNLOADING = 1,  // a download runs
    DOWNLOAD_STATE_PAUSED = 2,       // a download is paused
};

// The name of a result code ("SUCCESSED" for 0), as static text. Codes without
// a name (negative, above 33, and the unnamed 35 and 37) give "UNKNOWN_ERROR".
DOWNLOADER_API const char* GetResultString(int code);

}  // namespace DOWNLOADER
