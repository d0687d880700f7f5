#include "error_p.h"

#include <cerrno>

#include "winerror.h"

namespace standin {

DWORD WinErrorFromErrno(int error) {
    switch (error) {
        // Zero maps to success, so a caller may pass errno without checking it first.
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        // Failures in the path rather than the final name map to ERROR_PATH_NOT_FOUND.
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EBUSY:
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case ENOEXEC:
            return ERROR_BAD_EXE_FORMAT;
        case ESRCH:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_INVALID_FUNCTION;
    }
}

}  // namespace standin
