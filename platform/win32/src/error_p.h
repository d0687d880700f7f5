// errno => Windows error codes, for the stand-ins that call POSIX.
#pragma once

#include "winnt.h"

namespace standin {

// EACCES => ERROR_ACCESS_DENIED, ENOENT => ERROR_FILE_NOT_FOUND, ...; unknown
// values give ERROR_INVALID_FUNCTION.
DWORD WinErrorFromErrno(int error);

}  // namespace standin
