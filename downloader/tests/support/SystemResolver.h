// The system resolver as the downloader tests' process sees it: a stand-in
// for getaddrinfo in front of the C library's.
//
// Names under ".invalid" (which never resolve, RFC 6761) fail at once with
// EAI_NONAME, without asking the machine's DNS servers: a test of a failed
// name resolution then runs the same on every machine, however slowly its
// resolver says no. Every other name goes to the C library. It serves every
// thread of the test program, libcurl's resolver threads included.
#pragma once

namespace downloader_test {

// The lookups of names under ".invalid" so far.
int InvalidNameLookups();

}  // namespace downloader_test
