// Included before every source of the Windows syntax check
// (cmake/HalvorinWindowsCheck.cmake): where mingw-w64's Windows headers name a
// thing otherwise than the Windows SDK does, the SDK's name, which product
// code uses, is mapped to mingw-w64's here, never changed in product code.
#pragma once

// The Windows SDK's <netlistmgr.h> is MIDL output, in which the properties of
// INetworkListManager read through get_IsConnectedToInternet and
// get_IsConnected; mingw-w64's declares them as IsConnectedToInternet and
// IsConnected. The rename applies to mingw-w64's own uses of the get_ names
// as well (INetworkConnection), so its headers stay consistent.
#define get_IsConnectedToInternet IsConnectedToInternet
#define get_IsConnected IsConnected
