// The certificate store that every TLS client of the system verifies its peers
// against: the REST client, the log-service producer, the HTTP manager and the
// downloader (unless a download names a CA file of its own).
#pragma once

#include <curl/curl.h>

#include <string>

namespace tlstrust {

// Makes easy trust the machine's certificate store: the system's certificate
// authorities and, on the stand-in machine, also those of the file that its
// "ca_file" setting names (a file that cannot be read adds none). On Windows
// that is the system's store, which libcurl uses there by itself, so nothing
// is set. Verifying the peer and its host name stays the caller's option.
// The setting is read at each call. CURLE_OK, or the first option that
// libcurl refused.
[[nodiscard]] CURLcode UseMachineStore(CURL* easy);

// The stand-in machine's own certificate authorities become those of caFile
// instead of the system's ("" restores the system's), so that a test can play
// an authority of the system; for the rest of the process. Nothing on Windows.
void SetSystemStoreForTesting(const std::string& caFile);

}  // namespace tlstrust
