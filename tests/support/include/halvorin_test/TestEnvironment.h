#pragma once

#include <filesystem>

namespace halvorin_test {

// Called by the test mains before any test runs: gives the process (and the
// children it starts) a fresh stand-in machine folder in $HALVORIN_MACHINE.
void SetUpTestProcess();
void TearDownTestProcess();

// The machine folder of this test process.
std::filesystem::path MachineFolder();

// Gives the rest of the process a new, empty machine folder and returns it;
// for tests that must not see what earlier tests left behind.
std::filesystem::path FreshMachineFolder();

}  // namespace halvorin_test
