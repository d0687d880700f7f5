// Stand-in for <wtypes.h>, which <netlistmgr.h> reaches: the automation
// boolean.
#pragma once

// Needed by PULIB::IsInternetConnected (the network list manager's answer).
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)
