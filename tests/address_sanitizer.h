// FYL_TEST_ADDRESS_SANITIZER is defined when the tests are built with
// AddressSanitizer (g++ tells it by __SANITIZE_ADDRESS__, clang by
// __has_feature), whose shadow memory keeps a test from limiting the
// address space of what it runs.

#ifndef FYL_TESTS_ADDRESS_SANITIZER_H_
#define FYL_TESTS_ADDRESS_SANITIZER_H_

#if defined(__SANITIZE_ADDRESS__)
#define FYL_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FYL_TEST_ADDRESS_SANITIZER 1
#endif
#endif

#endif  // FYL_TESTS_ADDRESS_SANITIZER_H_
