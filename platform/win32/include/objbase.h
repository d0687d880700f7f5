// Stand-in for <objbase.h>.
#pragma once

#include "combaseapi.h"

// Needed by PULIB::IsInternetConnected (CoInitializeEx's dwCoInit).
typedef enum tagCOINIT {
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_MULTITHREADED = 0x0,
} COINIT;
