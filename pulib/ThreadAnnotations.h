// Thread-safety annotations. They say which mutex guards a member and which
// mutex a function takes or needs; clang's -Wthread-safety checks them (the
// test "ThreadSafety" builds the product with it, warnings as errors) and
// other compilers see nothing. The analysis knows only capability types:
// guard members with PULIB::Mutex (pulib/Mutex.h), not std::mutex.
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

// For the lock types themselves.
#define CAPABILITY(x) HALVORIN_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY HALVORIN_THREAD_ANNOTATION(scoped_lockable)
#define ACQUIRE(...) HALVORIN_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) HALVORIN_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) HALVORIN_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
