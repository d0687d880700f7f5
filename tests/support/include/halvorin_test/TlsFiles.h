// The TLS files of every test (tests/support/data/tls): one test authority and
// the server certificate that it signed for 127.0.0.1, localhost and
// halvorin-doh-test.invalid, valid from 2000 to 2125, with its key. Serve an
// httplib::SSLServer made of the certificate and key with LoopbackServer.
#pragma once

#include <string>

namespace halvorin_test {

std::string TestCaPath();
std::string TestCertificatePath();
std::string TestKeyPath();

// Writes to `path` (PEM) a self-signed authority of its own, made anew and
// valid for a day from now: it signed no certificate of the tests, so a store
// that holds only it trusts no test server. False when it could not be made
// or written.
[[nodiscard]] bool WriteUnrelatedAuthority(const std::string& path);

}  // namespace halvorin_test
