// Whether the tests run under a sanitizer, whose own heap then stands for
// malloc: the C library's heap statistics (mallinfo2) do not count it.
// Either compiler's mark is read.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VEXEL_TEST_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VEXEL_TEST_SANITIZED_HEAP 1
#endif
#endif
#ifndef VEXEL_TEST_SANITIZED_HEAP
#define VEXEL_TEST_SANITIZED_HEAP 0
#endif
