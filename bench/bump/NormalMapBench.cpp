// The cost of building a normal map (the height, normal and encode passes over one
// 256 x 256 level), as a ratio against the cheapest full walk of the same level: a
// copy of its bytes and one colour sum per texel, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/RatioMain.h"
#include "bump/NormalMapPasses.h"

namespace {

std::vector<std::uint8_t> NoiseLevel() {
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> level(NormalMapLevelBytes);
    for (auto& value : level) value = static_cast<std::uint8_t>(byte(generator));
    return level;
}

void CopyAndSumLevel(benchmark::State& state) {
    const auto source = NoiseLevel();
    std::vector<std::uint8_t> copy(NormalMapLevelBytes);
    std::vector<std::uint8_t> sums(NormalMapTexelCount);
    for (auto _ : state) {
        std::memcpy(copy.data(), source.data(), NormalMapLevelBytes);
        for (std::size_t texel = 0; texel < NormalMapTexelCount; ++texel) {
            sums[texel] = static_cast<std::uint8_t>(copy[4 * texel] + copy[4 * texel + 1] + copy[4 * texel + 2]);
        }
        benchmark::DoNotOptimize(sums.data());
        benchmark::ClobberMemory();
    }
}

void NormalMapPasses(benchmark::State& state) {
    const auto source = NoiseLevel();
    // Allocated per run, as CreateNormalMap does, so that the ratio includes it.
    for (auto _ : state) {
        std::vector<std::uint8_t> sourceTexels(NormalMapLevelBytes);
        std::vector<std::uint8_t> heights(NormalMapTexelCount);
        std::vector<Vector3> normals(NormalMapTexelCount);
        std::vector<std::uint8_t> texels(NormalMapLevelBytes);
        std::memcpy(sourceTexels.data(), source.data(), NormalMapLevelBytes);
        ComputeHeightField(ConstLevelBytes(sourceTexels), TexelHeights(heights));
        ComputeNormalField(ConstTexelHeights(heights), TexelNormals(normals));
        EncodeNormalTexels(ConstTexelNormals(normals), ConstTexelHeights(heights), LevelBytes(texels));
        benchmark::DoNotOptimize(texels.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

// Eleven rounds of a quarter of a second for each.
constexpr int Rounds = 11;

int main(int argc, char** argv) {
    const auto settings = [](benchmark::internal::Benchmark* run) { run->MinTime(0.25)->Unit(benchmark::kMicrosecond); };
    const std::string about =
        "Times building the normal map from a 256 x 256 height level against a plain walk of the same level\n"
        "(a copy of its bytes and one colour sum per texel), measured in turn, round after round.\n";
    return RunComparisons(
        argc, argv, about, {{{"NormalMapPasses", NormalMapPasses}, {"CopyAndSumLevel", CopyAndSumLevel}, "", "", settings}},
        Rounds);
}
