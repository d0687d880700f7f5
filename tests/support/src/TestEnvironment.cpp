/*
 * Keeps process-wide test state: one temporary root directory and, inside it, the current machine
 * folder that tests use as the machine root. SetUpTestProcess must run before FreshMachineFolder,
 * which dereferences Root(). Each FreshMachineFolder call makes a new numbered subfolder, points
 * HALVORIN_MACHINE and standin at it and records it as current. TearDownTestProcess deletes the
 * whole tree.
 */
#include "halvorin_test/TestEnvironment.h"

#include <cstdlib>
#include <memory>

#include "halvorin_test/TempDir.h"
#include "standin/machine.h"

namespace halvorin_test {

namespace {

std::unique_ptr<TempDir>& Root() {
    static std::unique_ptr<TempDir> root;
    return root;
}

int& Generation() {
    static int generation = 0;
    return generation;
}

std::filesystem::path& Current() {
    static std::filesystem::path current;
    return current;
}

}  // namespace

void SetUpTestProcess() {
    Root() = std::make_unique<TempDir>("halvorin-machine");
    FreshMachineFolder();
    // Qt widgets run without a display unless a test asks for one.
    ::setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM")
                                                                 : "offscreen", 1);
}

// Resetting runs TempDir's destructor, which deletes every machine folder unless
// HALVORIN_KEEP_TEST_DIRS is set.
void TearDownTestProcess() { Root().reset(); }

std::filesystem::path MachineFolder() { return Current(); }

std::filesystem::path FreshMachineFolder() {
    // Generation starts at 0, so SetUpTestProcess makes m0 and the next call makes m1.
    const auto folder = Root()->path() / ("m" + std::to_string(Generation()++));
    std::filesystem::create_directories(folder);
    ::setenv("HALVORIN_MACHINE", folder.c_str(), 1);
    standin::SetMachineRootForTesting(folder);
    Current() = folder;
    return folder;
}

}  // namespace halvorin_test
