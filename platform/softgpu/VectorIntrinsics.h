// Which vector forms of the kernels this build compiles, and the intrinsics they use. The
// 128-bit forms are SSE2 code: native on x86-64, and carried out with WebAssembly SIMD in
// the web build. The 256-bit forms are AVX2 code, compiled for that instruction set
// function by function and run only where the processor has it.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#define QUILLMERE_VECTOR128 1
#endif
#if defined(__x86_64__)
#define QUILLMERE_VECTOR256 1
#endif

#if defined(QUILLMERE_VECTOR256)
#include <immintrin.h>
#define QUILLMERE_VECTOR256_CODE __attribute__((target("avx2")))
#elif defined(QUILLMERE_VECTOR128)
#include <emmintrin.h>
#endif

#if defined(QUILLMERE_VECTOR128)
inline __m128i LoadVector128(const std::uint32_t* words) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
}
inline void StoreVector128(std::uint32_t* words, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words), value);
}
#endif
