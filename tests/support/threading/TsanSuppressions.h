#pragma once
// ThreadSanitizer suppressions for test programs that run the job system.
//
// moodycamel's ConcurrentQueue hands recycled blocks between threads with relaxed atomics and standalone
// fences, which ThreadSanitizer does not model; it then reports the slot reuse inside the queue as a race.
// Only frames inside the queue are suppressed: a race on a job's own data still shows up.
// Use TES_TSAN_SUPPRESSIONS() once per test program (the runtime only looks for the hook in the executable).
#if defined(__SANITIZE_THREAD__)
#define TES_TSAN_SUPPRESSIONS() \
	extern "C" const char* __tsan_default_suppressions() { return "race:moodycamel::ConcurrentQueue\n"; }
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TES_TSAN_SUPPRESSIONS() \
	extern "C" const char* __tsan_default_suppressions() { return "race:moodycamel::ConcurrentQueue\n"; }
#endif
#endif
#ifndef TES_TSAN_SUPPRESSIONS
#define TES_TSAN_SUPPRESSIONS()
#endif
