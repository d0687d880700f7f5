// Stand-in for the C runtime's <process.h>.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Needed by the logging core (the pid of a record).
int _getpid(void);

#ifdef __cplusplus
}
#endif
