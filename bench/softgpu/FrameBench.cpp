// The demonstration's frame drawn through the software device (clear, the 256 x 256
// square with DOT3 against the texture factor on stage 0, bilinear, and MODULATE with
// a second texture on stage 1, one point, present to a presenter that copies the changed
// region out of the device's buffer, as the headless desktop does), as a ratio against a
// floor measured in the same run: clearing the 640 x 480 target, copying 256 rows of
// 1,024 bytes and copying the finished frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/RatioMain.h"
#include "gfx/CountedRef.h"
#include "gfx/ResultCodes.h"
#include "platform/desktop/FrameFit.h"
#include "platform/present/Presenter.h"
#include "platform/softgpu/SoftDirectX.h"
#include "form/ScreenVertex.h"

namespace {

// The floor and the device draw to these same sizes, and the placements written out below follow
// from them: the square is centred at (640 - 256) / 2 = 192 across and (480 - 256) / 2 = 112 down.
// A change here has to be carried into FloorFrame's offsets and the square's vertices, or the two
// cases stop covering the same pixels.
constexpr UINT Width = 640;
constexpr UINT Height = 480;
constexpr UINT Side = 256;

// A fixed seed gives the same texels in every run and round. Seed 1 fills the floor's picture,
// seeds 2 and 3 the device's two textures.
std::vector<std::uint32_t> NoiseTexels(unsigned seed) {
    std::mt19937 generator(seed);
    std::vector<std::uint32_t> texels(Side * Side);
    for (auto& texel : texels) texel = generator();
    return texels;
}

// Both buffers are allocated before the loop, so an iteration times only the writes a frame cannot
// do without.
void FloorFrame(benchmark::State& state) {
    std::vector<std::uint32_t> target(Width * Height);
    std::vector<std::uint32_t> shown(Width * Height);
    const std::vector<std::uint32_t> texels = NoiseTexels(1);
    for (auto _ : state) {
        std::fill(target.begin(), target.end(), 0u);
        for (UINT row = 0; row < Side; ++row) {
            // Row 0 lands at texel 112 * 640 + 192 = 71,872, and row 255 ends before 367 * 640 +
            // 448 = 235,328, inside the target's 307,200.
            std::memcpy(target.data() + (112 + row) * Width + 192, texels.data() + row * Side, Side * 4);
        }
        std::memcpy(shown.data(), target.data(), target.size() * 4);
        // Nothing reads the copy, so without these two calls the compiler could drop the stores
        // being timed.
        benchmark::DoNotOptimize(shown.data());
        benchmark::ClobberMemory();
    }
}

// Keeps the frame as the headless desktop does, with its code: the changed region copied,
// where the device left it, into a frame kept from present to present.
class RegionKeepingPresenter final : public IPresenter {
public:
    HRESULT PresentFrame(const FrameView& frame, UINT) override {
        // Allocates at the first present only, while the size stays the same. The frame is not
        // cleared between presents, because pixels outside a changed region must keep what earlier
        // presents left there.
        kept_.resize(std::size_t{frame.width} * frame.height);
        KeepChangedRegion(frame, frame.changed.IsWhole(), kept_.data());
        benchmark::DoNotOptimize(kept_.data());
        return D3D_OK;
    }

private:
    std::vector<std::uint32_t> kept_;
};

class RegionKeepingSource final : public IPresenterSource {
public:
    // The same presenter serves every window, and the source keeps ownership of it.
    IPresenter* PresenterForWindow(HWND) override { return &presenter_; }

private:
    RegionKeepingPresenter presenter_;
};

void DeviceFrame(benchmark::State& state) {
    // Declared before the references, so it is destroyed after them and outlives the device that
    // presents through it.
    RegionKeepingSource source;
    CountedRef<IDirectX8> root;
    CountedRef<IDirect3D8> direct3D;
    CountedRef<IDirect3DDevice8> device;
    CountedRef<IDirect3DTexture8> textures[2];
    // The address of a static stands in for a window handle: it is not null, and the presenter
    // source ignores which window is asked for.
    static int windowMarker;
    HWND window = reinterpret_cast<HWND>(&windowMarker);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = Width;
    parameters.BackBufferHeight = Height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_FLIP;
    parameters.hDeviceWindow = window;
    // Each call uses the object the one before it received, so the chain has to stop at the first
    // failure.
    bool ready = CreateSoftDirectX8(&source, SoftDeviceOptions{}, root.Receive()) == D3D_OK &&
                 root->Direct3DCreate8(direct3D.Receive()) == D3D_OK &&
                 direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                        &parameters, device.Receive()) == D3D_OK;
    for (unsigned t = 0; ready && t < 2; ++t) {
        ready =
            device->CreateTexture(Side, Side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, textures[t].Receive()) == D3D_OK;
        D3DLOCKED_RECT locked{};
        ready = ready && textures[t]->LockRect(0, &locked, nullptr, 0) == D3D_OK;
        if (ready) std::memcpy(locked.pBits, NoiseTexels(t + 2).data(), Side * Side * 4);
        ready = ready && textures[t]->UnlockRect(0) == D3D_OK;
    }
    // These states are set once and stay for all frames, so their cost is not timed. With blending
    // off, the two blend factors do not affect the picture.
    ready = ready && device->SetVertexShader(FVF_SCREENVERTEX) == D3D_OK &&
            device->SetRenderState(D3DRS_LIGHTING, 0) == D3D_OK &&
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR) == D3D_OK &&
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR) == D3D_OK &&
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0) == D3D_OK &&
            device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR) == D3D_OK &&
            device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR) == D3D_OK;
    if (!ready) {
        // Returning before the loop leaves the run marked as failed, and the reporter then gives
        // no ratio for that round.
        state.SkipWithError("the device could not be set up");
        return;
    }
    // Strip order: top left, top right, bottom left, bottom right. The last four values are two
    // pairs of texture coordinates, each running from 0 to 1 over 256 pixels, one texel to a
    // pixel.
    const ScreenVertex2 square[4] = {{192, 112, 0, 1, 0x00FFFFFF, 0, 0, 0, 0, 0},
                                     {448, 112, 0, 1, 0x00FFFFFF, 0, 1, 0, 1, 0},
                                     {192, 368, 0, 1, 0x00FFFFFF, 0, 0, 1, 0, 1},
                                     {448, 368, 0, 1, 0x00FFFFFF, 0, 1, 1, 1, 1}};
    // The point lies inside the square, so it is drawn over pixels the square has already covered.
    const ScreenVertex light{420.0f, 240.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f};
    for (auto _ : state) {
        // A call that failed would leave a cheaper frame to time: every result counts.
        const bool drawn =
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0) == D3D_OK && device->BeginScene() == D3D_OK &&
            device->SetVertexShader(FVF_SCREENVERTEX) == D3D_OK &&
            device->SetVertexShader(FVF_SCREENVERTEX2) == D3D_OK &&
            device->SetTexture(0, textures[0].Get()) == D3D_OK && device->SetTexture(1, textures[1].Get()) == D3D_OK &&
            device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x0080CFE3) == D3D_OK &&
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE) == D3D_OK &&
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3) == D3D_OK &&
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR) == D3D_OK &&
            device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE) == D3D_OK &&
            device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT) == D3D_OK &&
            device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE) == D3D_OK &&
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(ScreenVertex2)) == D3D_OK &&
            device->SetTexture(0, nullptr) == D3D_OK && device->SetTexture(1, nullptr) == D3D_OK &&
            device->SetVertexShader(FVF_SCREENVERTEX) == D3D_OK &&
            device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &light, sizeof(ScreenVertex)) == D3D_OK &&
            device->EndScene() == D3D_OK && device->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK;
        if (!drawn) {
            state.SkipWithError("a frame failed");
            return;
        }
        benchmark::ClobberMemory();
    }
}

}  // namespace

// Eleven rounds of a quarter of a second for each.
constexpr int Rounds = 11;

int main(int argc, char** argv) {
    // Both cases get these settings; eleven rounds of two cases take at least 11 * 2 * 0.25 = 5.5
    // seconds of timed running.
    const auto settings = [](benchmark::internal::Benchmark* run) { run->MinTime(0.25)->Unit(benchmark::kMicrosecond); };
    const std::string about =
        "Times the demonstration's frame through the software device against a floor measured in turn:\n"
        "clearing the 640 x 480 target, copying the square's 256 rows and copying the finished frame.\n";
    // The empty counter name makes the ratio one of times. The target is only printed after the
    // figures: a higher ratio does not change the exit code.
    return RunComparisons(argc, argv, about,
                          {{{"DeviceFrame", DeviceFrame}, {"FloorFrame", FloorFrame}, " (target: at most 1.2)", "",
                            settings}},
                          Rounds);
}
