// Whether this test program is built under a sanitizer (scripts/sanitize.sh).
// A sanitizer's run-time owns malloc and operator new and maps memory of its
// own while the program runs (shadow pages, stacks of returned frames), so
// checks that count allocations or page faults say nothing there.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SV1_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define SV1_UNDER_SANITIZER 1
#endif
#endif
#ifndef SV1_UNDER_SANITIZER
#define SV1_UNDER_SANITIZER 0
#endif
