// The most memory a load holds at once, loading a picture into a 256 x 256 texture with
// its full chain as the program does: the 120-byte and 1,080-byte run-length files that
// declare 8192 x 8192 and 16384 x 4096 texels, and a whole picture of 8192 x 8192 (256
// MiB of texels), each as a ratio against the build's own height image, in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/RatioMain.h"
#include "gfx/D3DX8.h"
#include "platform/imaging/TextureTool.h"
#include "tests/platform/imaging/LargePictures.h"
#include "tests/platform/imaging/MemoryDevice.h"
#include "tests/support/ReplacedAllocator.h"

namespace {

// The folder of this executable, where the build draws its pictures.
std::filesystem::path ExecutableFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// Loads the picture at path as the program does, each iteration, and reports the most
// bytes the load held at once beyond what was held before it.
void MeasureLoad(benchmark::State& state, const std::filesystem::path& path) {
    ID3DX8* tool = nullptr;
    if (FAILED(CreateTextureTool(&tool))) {
        state.SkipWithError("no texture tool");
        return;
    }
    MemoryDevice device;
    std::size_t peak = 0;
    for (auto _ : state) {
        IDirect3DTexture8* texture = nullptr;
        ResetPeakHeldBytes();
        const std::size_t heldBefore = HeldBytes();
        const HRESULT result = tool->CreateTextureFromFileEx(&device, path.c_str(), 256, 256, 0, 0,
                                                             D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR,
                                                             D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture);
        peak = std::max(peak, PeakHeldBytes() - heldBefore);
        if (texture != nullptr) texture->Release();
        if (FAILED(result)) {
            state.SkipWithError(("cannot load " + path.string()).c_str());
            break;
        }
    }
    tool->Release();
    state.counters["peak_bytes"] = static_cast<double>(peak);
}

void OwnHeightImage(benchmark::State& state) {
    MeasureLoad(state, ExecutableFolder() / "heightmap.bmp");
}

// The picture of the given index, written for the run and removed after it.
void LargePictureLoad(benchmark::State& state, std::size_t index) {
    const LargePicture picture = LargePictures(8192).at(index);
    state.SetLabel(picture.name);
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("imaging-bench-" + std::to_string(::getpid()) + ".bmp");
    WriteLargePicture(path, picture);
    MeasureLoad(state, path);
    std::filesystem::remove(path);
}

// A load's peak is the same in every round; two show that it is.
constexpr int Rounds = 2;

}  // namespace

int main(int argc, char** argv) {
    const std::string note = " (peak of the load; bounded: about 1)";
    const auto settings = [](benchmark::internal::Benchmark* run) {
        run->Unit(benchmark::kMillisecond)->Iterations(3);
    };
    const BenchmarkCase baseline{"OwnHeightImage", OwnHeightImage};
    std::vector<Comparison> comparisons;
    for (std::size_t index = 0; index < 3; ++index) {
        const BenchmarkCase large{"LargePictureLoad/" + std::to_string(index),
                                  [index](benchmark::State& state) { LargePictureLoad(state, index); }};
        comparisons.push_back({large, baseline, note, "peak_bytes", settings});
    }
    const std::string about =
        "Measures the most memory a load holds at once, loading large pictures (run-length files that declare\n"
        "8192 x 8192 and 16384 x 4096 texels, a whole 8192 x 8192 picture) into a 256 x 256 texture with its\n"
        "chain, each against the load of the build's own height picture, round after round.\n";
    return RunComparisons(argc, argv, about, comparisons, Rounds);
}
