// The software Direct3D 8 device: state, validation, textures and the frame's calls,
// drawing into two 32-bit buffers and handing the front one to its presenter.
//
// The fast paths. Each draws exactly what the general way beside it draws, for less
// work; SoftDeviceOptions::fastPaths = false turns them all off, and the device's tests
// and the golden frames run both ways and find the same pixels.
// - A strip's two triangles that make an axis-aligned rectangle are drawn as one span a
//   row, not as two ragged triangles (DrawStripRectangle).
// - A whole clear with the colour of the last one clears only what was drawn since, and
//   a present hands its presenter only what changed since the frame shown
//   (BufferContents).
// - The draw's derived state is resolved again only where a state it depends on changed
//   (DrawPipeline's change marks).
// - A sampler keeps its filtered texels from one primitive to the next (TexelReuse).
// - A span whose texel positions step evenly is sampled as a run: a row copied, or read
//   where it lies, when it advances one texel a pixel; neighbouring texels blended a row
//   at a time (TexelCoordinates::stepped).
// - In the cascade (StageCascade), a dot product against the texture factor takes the
//   factor itself, not its span; an alpha operation that computes what the colour
//   operation leaves in alpha does not run again; the last stage makes no alpha that
//   nothing reads, and writes the target row itself where the output merge would only
//   copy its colour.
// - The output merge skips what changes nothing: blending with ONE and ZERO, the alpha
//   test ALWAYS, a mask of every channel (OutputMerge).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/CountedObject.h"
#include "gfx/CountedRef.h"
#include "gfx/D3D8.h"
#include "platform/present/Presenter.h"
#include "platform/softgpu/DeviceRefusal.h"
#include "platform/softgpu/DeviceState.h"
#include "platform/softgpu/DrawPipeline.h"
#include "platform/softgpu/KernelSet.h"
#include "platform/softgpu/Rasteriser.h"
#include "platform/softgpu/SoftTexture.h"
#include "platform/softgpu/VertexDecoding.h"

// What a device with that many blend stages can do.
D3DCAPS8 SoftDeviceCaps(UINT stageCount);

class SoftDevice final : public CountedObject<IDirect3DDevice8> {
public:
    static constexpr UINT MaxBackBufferSide = 4096;
    static constexpr UINT MaxPrimitiveCount = 0xFFFFF;
    static constexpr UINT MaxStreamStride = 1024;

    // Validates the presentation parameters (the presenter already found) and makes
    // the device with one reference for the caller; the device then holds one on
    // creator, the Direct3D object that made it. The frames of the presents before
    // firstDrawnPresent (counted from 1) are not drawn. Without fastPaths, the device
    // takes none of the fast paths above. A refused parameter leaves why in *pRefusal.
    static HRESULT Create(IDirect3D8* creator, IPresenter* presenter, const D3DPRESENT_PARAMETERS& parameters,
                          UINT stageCount, const KernelSet& kernels, UINT firstDrawnPresent, bool fastPaths,
                          SoftDevice** device, DeviceRefusal* pRefusal);

    HRESULT GetDeviceCaps(D3DCAPS8* pCaps) override;
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture8** ppTexture) override;
    HRESULT SetVertexShader(DWORD Handle) override;
    HRESULT GetVertexShader(DWORD* pHandle) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const RGNDATA* pDirtyRegion) override;
    HRESULT GetFailureCause(std::string* pCause) override;

private:
    SoftDevice() = default;
    ~SoftDevice() override;
    // The back buffer, the spans drawn there counted in *pDrawn (none for a clear).
    RenderTarget BackBuffer(DrawnArea* pDrawn = nullptr);
    // Where the back buffer differs from the frame shown last.
    FrameRegion ChangedSinceShown() const;
    void FillRectangle(const RenderTarget& target, LONG left, LONG top, LONG right, LONG bottom, std::uint32_t pixel);
    // Draws the primitives of a checked draw call, their vertices `stride` bytes apart,
    // through the prepared pipeline.
    void RasterisePrimitives(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const std::uint8_t* bytes,
                             UINT stride, const RenderTarget& target);

    // Released last, after everything the device holds.
    CountedRef<IDirect3D8> creator_;
    IPresenter* presenter_ = nullptr;
    const KernelSet* kernels_ = nullptr;
    D3DCAPS8 caps_{};
    UINT stageCount_ = 0;
    UINT width_ = 0;
    UINT height_ = 0;
    UINT presentationInterval_ = 0;
    // Draws leave no pixel until this many presents were made.
    UINT presentsUndrawn_ = 0;
    // With a copying swap the back buffer is shown in place and keeps its pixels.
    bool swapsBuffers_ = true;
    bool fastPaths_ = true;
    std::unique_ptr<std::uint32_t[]> buffers_[2];
    int backBuffer_ = 0;
    // What each buffer holds beyond its last clear of the whole target, a rectangle for
    // each draw: a clear with the same colour need only clear what was drawn since, and
    // two frames on the same clear differ only where either drew. The buffers start out
    // black.
    struct BufferContents {
        bool wholeCleared = true;
        std::uint32_t clearColour = 0;
        FrameRegion drawn = FrameRegion::None();
    };
    BufferContents contents_[2];
    // What the frame last shown held, when the presenter showed it.
    BufferContents shown_;
    bool shownKnown_ = false;

    RenderStates renderStates_;
    StageStates stageStates_;
    // Each bound texture carries a binding of this device (SoftTexture::Bind).
    SoftTexture* textures_[StageSlots] = {};
    DWORD vertexShader_ = 0;
    VertexLayout layout_{};
    bool inScene_ = false;
    std::unique_ptr<DrawPipeline> pipeline_;
    // Which refusal the latest call met, as GetFailureCause gives it; None after a call
    // that was not refused. Every call but GetFailureCause starts by clearing it.
    DeviceRefusal refusal_ = DeviceRefusal::None;
};
