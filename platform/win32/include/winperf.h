// Stand-in for <winperf.h>, which <pdh.h> includes: the detail levels of the
// performance objects.
#pragma once

// Needed by the downloader's disk-busy sampler (enumerating a counter object).
#define PERF_DETAIL_WIZARD 400
