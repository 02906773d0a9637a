// A fuzz target whose every input overflows a signed integer, built with the fuzzer's own
// sanitizer options: fuzz/imaging/run.sh runs it first and goes on only if that report
// ends the run, so that undefined behaviour in the real fuzzer cannot pass unnoticed.
#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* /*data*/, std::size_t size) {
    volatile int largest = INT_MAX;
    const int overflowed = largest + static_cast<int>(size + 1);
    return overflowed == 0 ? 1 : 0;
}
