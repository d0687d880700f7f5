// The COM classes of the stand-in, created by CoCreateInstance.
#pragma once

#include "combaseapi.h"

namespace standin {

// The network list manager, asked for `riid`; REGDB_E_CLASSNOTREG when the
// machine says it is unavailable.
HRESULT CreateNetworkListManager(REFIID riid, void** ppv);

}  // namespace standin
