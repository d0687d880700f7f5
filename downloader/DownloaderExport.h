// The export marker of the downloader's public classes and functions.
//
// The build defines DOWNLOADER_API (the platform's "export from the library"
// attribute) for the library and for the plug-in that links it whole, so the
// interface is exported from the plug-in. Code compiled without it sees an
// empty marker.
#pragma once

#ifndef DOWNLOADER_API
#define DOWNLOADER_API
#endif
