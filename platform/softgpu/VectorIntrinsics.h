// Which vector forms of the kernels this build compiles, and the intrinsics they use. The
// 128-bit forms are SSE2 code: native on x86-64, carried out with WebAssembly SIMD in the
// web build, and with NEON on arm64 through SIMDe, which gives the SSE2 names NEON bodies
// with the same results bit for bit. The 256-bit forms are AVX2 code, compiled for that
// instruction set function by function and run only where the processor has it.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#define QUILLMERE_VECTOR128 1
#elif defined(__aarch64__) && defined(__ARM_NEON)
#define QUILLMERE_VECTOR128 1
#define QUILLMERE_VECTOR128_THROUGH_SIMDE 1
#endif
#if defined(__x86_64__)
#define QUILLMERE_VECTOR256 1
#endif

#if defined(QUILLMERE_VECTOR256)
#include <immintrin.h>
#define QUILLMERE_VECTOR256_CODE __attribute__((target("avx2")))
#elif defined(QUILLMERE_VECTOR128_THROUGH_SIMDE)
// The native aliases let the kernels keep the SSE2 names (__m128i, _mm_add_epi16) they
// have on x86-64.
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/sse2.h>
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
