// The machine's certificate store on Windows: the system's, which libcurl
// verifies against by itself.
#include "tlstrust/TrustStore.h"

namespace tlstrust {

CURLcode UseMachineStore(CURL*) { return CURLE_OK; }

void SetSystemStoreForTesting(const std::string&) {}

}  // namespace tlstrust
