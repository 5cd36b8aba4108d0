#pragma once

/// Whether this build runs under AddressSanitizer, which reserves terabytes of address space for itself
/// and keeps a byte of its own for every eight it hands out: tests of memory use and limits allow for it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif
