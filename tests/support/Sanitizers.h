#pragma once
// Whether this build runs under the address sanitizer. Its allocator keeps freed memory in a
// quarantine for a while before it reuses it, so a process's peak memory grows by what it freed
// as well: a bound on peak memory that a test measures says nothing there.

#if defined(__SANITIZE_ADDRESS__)
#define VEMITRA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEMITRA_TEST_ASAN 1
#endif
#endif
#ifndef VEMITRA_TEST_ASAN
#define VEMITRA_TEST_ASAN 0
#endif

constexpr bool AddressSanitizerBuild = VEMITRA_TEST_ASAN != 0;
