// A child program for PULIB's process tests:
//   pulib_test_child wait                runs until it is killed
//   pulib_test_child kill <name> <dir>   PULIB::KillProcessByName(name, dir), then
//                                        exits with 3 if it is still alive (4 when
//                                        the process list could not be read)
#include <unistd.h>

#include <string>

#include "pulib/ProcessUtil.h"
#include "pulib/StringUtil.h"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "wait") {
        for (;;) {
            ::pause();
        }
    }
    if (mode == "kill" && argc > 3) {
        const bool listed =
            PULIB::KillProcessByName(PULIB::Utf8ToWString(argv[2]), PULIB::Utf8ToWString(argv[3]));
        return listed ? 3 : 4;
    }
    return 1;
}
