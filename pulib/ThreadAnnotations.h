// Thread-safety annotations. They document which mutex guards a member and are
// checked by clang's -Wthread-safety; other compilers see nothing.
#pragma once

#if defined(__clang__)
#define HALVORIN_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define HALVORIN_THREAD_ANNOTATION(x)
#endif

#define GUARDED_BY(x) HALVORIN_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) HALVORIN_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) HALVORIN_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) HALVORIN_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
