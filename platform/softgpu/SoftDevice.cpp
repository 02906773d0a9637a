// The software device's methods: argument checks, state bookkeeping, clearing,
// primitive assembly and presentation.
#include "platform/softgpu/SoftDevice.h"

#include <new>
#include <string>
#include <utility>

#include "gfx/ResultCodes.h"
#include "platform/softgpu/Refusal.h"

namespace {

// Carries out the calls of a Direct3D 8 device in software, from argument checks to finished
// pixels. The state setters store a value and tell pipeline_ that something changed;
// DrawPrimitiveUP then has the pipeline prepared from that state and rasterises into the current
// back buffer, and Present hands that buffer to the presenter and may swap the two. Clear, draws
// and Present share contents_, the record of each buffer's last whole clear and of what was drawn
// since, which lets them touch fewer pixels. A draw needs a vertex format and an open scene, while
// Present needs the scene closed.
DWORD AllBlendFactors() {
    DWORD caps = 0;
    // The walk relies on the D3DBLEND values being consecutive, from D3DBLEND_ZERO (1) to
    // D3DBLEND_SRCALPHASAT (11). The two BOTH factors come after these and so are not offered.
    for (DWORD factor = D3DBLEND_ZERO; factor <= D3DBLEND_SRCALPHASAT; ++factor) {
        caps |= BlendCapBit(static_cast<D3DBLEND>(factor));
    }
    return caps;
}

// The primitive types the device draws: points and the three triangle types.
bool DrawnType(D3DPRIMITIVETYPE type) {
    // RasterisePrimitives depends on this list: its default case takes whatever is not a point
    // list, triangle list or strip for a fan. A type added here needs its own case there.
    return type == D3DPT_POINTLIST || type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLESTRIP ||
           type == D3DPT_TRIANGLEFAN;
}

}  // namespace

// Starts from an all-zero record, so a capability not set below reads as not offered. The Direct3D
// object answers its own caps query from this function and a device keeps a copy made here, so
// both give the same answer for the same stage count.
D3DCAPS8 SoftDeviceCaps(UINT stageCount) {
    D3DCAPS8 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = D3DADAPTER_DEFAULT;
    // These agree with Create, which accepts the two intervals and the default one.
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps.DevCaps = D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                             D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_TSSARGTEMP;
    caps.AlphaCmpCaps = D3DPCMPCAPS_NEVER | D3DPCMPCAPS_LESS | D3DPCMPCAPS_EQUAL | D3DPCMPCAPS_LESSEQUAL |
                        D3DPCMPCAPS_GREATER | D3DPCMPCAPS_NOTEQUAL | D3DPCMPCAPS_GREATEREQUAL | D3DPCMPCAPS_ALWAYS;
    caps.SrcBlendCaps = AllBlendFactors();
    caps.DestBlendCaps = AllBlendFactors();
    caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
    caps.RasterCaps = D3DPRASTERCAPS_MIPMAPLODBIAS;
    // Leaving out D3DPTEXTURECAPS_POW2 and D3DPTEXTURECAPS_SQUAREONLY tells callers that texture
    // sides need be neither powers of two nor equal.
    caps.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                             D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                              D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_MIRRORONCE | D3DPTADDRESSCAPS_INDEPENDENTUV;
    caps.MaxTextureWidth = SoftTexture::MaxSide;
    caps.MaxTextureHeight = SoftTexture::MaxSide;
    // Texel coordinates are kept within +-2^22 texels.
    caps.MaxTextureRepeat = (1u << 22) / SoftTexture::MaxSide;
    caps.MaxTextureAspectRatio = SoftTexture::MaxSide;
    caps.MaxAnisotropy = 1;
    caps.GuardBandLeft = -GuardBandLimit;
    caps.GuardBandTop = -GuardBandLimit;
    caps.GuardBandRight = GuardBandLimit;
    caps.GuardBandBottom = GuardBandLimit;
    // The count of coordinate sets sits in the low word of FVFCaps; the mask keeps it from
    // spilling into the flag bits above.
    caps.FVFCaps = CoordinateSets & D3DFVFCAPS_TEXCOORDCOUNTMASK;
    caps.TextureOpCaps = SupportedTextureOps();
    // Both limits are the same number, so each blend stage can have a texture of its own.
    caps.MaxTextureBlendStages = stageCount;
    caps.MaxSimultaneousTextures = stageCount;
    caps.MaxPointSize = MaxPointSize;
    caps.MaxPrimitiveCount = SoftDevice::MaxPrimitiveCount;
    caps.MaxStreams = 1;
    caps.MaxStreamStride = SoftDevice::MaxStreamStride;
    return caps;
}

// Checks run in two groups: parameters that are malformed or not understood give
// D3DERR_INVALIDCALL, then well-formed ones that are not offered give D3DERR_NOTAVAILABLE. A
// request with both faults therefore reports the first kind. The presenter and the kernel set are
// kept as plain pointers, so both must outlive the device.
HRESULT SoftDevice::Create(IDirect3D8* creator, IPresenter* presenter, const D3DPRESENT_PARAMETERS& parameters,
                           UINT stageCount, const KernelSet& kernels, UINT firstDrawnPresent, bool fastPaths,
                           SoftDevice** device, DeviceRefusal* pRefusal) {
    if (device == nullptr || presenter == nullptr || creator == nullptr || pRefusal == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    const D3DPRESENT_PARAMETERS& p = parameters;
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
        return RefuseCall(pRefusal, DeviceRefusal::BackBufferOfNoSize);
    }
    if (p.BackBufferWidth > MaxBackBufferSide || p.BackBufferHeight > MaxBackBufferSide) {
        return RefuseCall(pRefusal, DeviceRefusal::BackBufferTooLarge);
    }
    // A count of 0 is accepted like 1: either way the device has one back buffer beside the front
    // one.
    if (p.BackBufferCount > 1) return RefuseCall(pRefusal, DeviceRefusal::SeveralBackBuffers);
    if (p.SwapEffect != D3DSWAPEFFECT_DISCARD && p.SwapEffect != D3DSWAPEFFECT_FLIP &&
        p.SwapEffect != D3DSWAPEFFECT_COPY) {
        return RefuseCall(pRefusal, DeviceRefusal::UnknownSwapEffect);
    }
    if (p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT &&
        p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_ONE &&
        p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE) {
        return RefuseCall(pRefusal, DeviceRefusal::PresentationIntervalNotKept);
    }
    if (p.Flags != 0) return RefuseCall(pRefusal, DeviceRefusal::PresentationFlags);
    // Only the full-screen X8R8G8B8 mode at the display's own rate, without multisampling
    // or a depth buffer, is offered.
    if (p.Windowed != 0) return Refuse(pRefusal, D3DERR_NOTAVAILABLE, DeviceRefusal::WindowedDevice);
    if (p.BackBufferFormat != D3DFMT_X8R8G8B8) {
        return Refuse(pRefusal, D3DERR_NOTAVAILABLE, DeviceRefusal::BackBufferFormatNotOffered);
    }
    if (p.MultiSampleType != D3DMULTISAMPLE_NONE) {
        return Refuse(pRefusal, D3DERR_NOTAVAILABLE, DeviceRefusal::Multisampling);
    }
    if (p.EnableAutoDepthStencil != 0) {
        return Refuse(pRefusal, D3DERR_NOTAVAILABLE, DeviceRefusal::DepthBuffer);
    }
    if (p.FullScreen_RefreshRateInHz != D3DPRESENT_RATE_DEFAULT) {
        return Refuse(pRefusal, D3DERR_NOTAVAILABLE, DeviceRefusal::RefreshRateNotOffered);
    }

    SoftDevice* made = new (std::nothrow) SoftDevice;
    if (made == nullptr) return E_OUTOFMEMORY;
    // At the largest size allowed, 4096 x 4096, this is 16,777,216 pixels, or 64 MiB for each
    // buffer.
    const std::size_t pixels = std::size_t{p.BackBufferWidth} * p.BackBufferHeight;
    // The trailing () zeroes the pixels. BufferContents starts out claiming a whole clear with
    // colour 0, so without the zeroing a first clear to black on the fast path would fill nothing
    // and leave stray memory on show.
    for (auto& buffer : made->buffers_) buffer.reset(new (std::nothrow) std::uint32_t[pixels]());
    made->pipeline_ = DrawPipeline::Create(static_cast<int>(p.BackBufferWidth), kernels, fastPaths);
    // The allocations are tested together, as deleting the half-made device frees whichever of
    // them succeeded. This comes before the creator is counted, so there is no reference to give
    // back.
    if (!made->buffers_[0] || !made->buffers_[1] || !made->pipeline_) {
        delete made;
        return E_OUTOFMEMORY;
    }
    // The count is taken by hand because the next line stores the bare pointer through Receive. It
    // keeps the Direct3D object alive as long as the device.
    creator->AddRef();
    *made->creator_.Receive() = creator;
    made->presenter_ = presenter;
    made->kernels_ = &kernels;
    made->stageCount_ = stageCount;
    // Presents are counted from 1: a firstDrawnPresent of 5 leaves 4 presents undrawn, while 1 and
    // 0 both leave none. The test also keeps 0 - 1 from wrapping to a huge unsigned count.
    made->presentsUndrawn_ = firstDrawnPresent > 1 ? firstDrawnPresent - 1 : 0;
    made->caps_ = SoftDeviceCaps(stageCount);
    made->width_ = p.BackBufferWidth;
    made->height_ = p.BackBufferHeight;
    made->presentationInterval_ = p.FullScreen_PresentationInterval;
    // Flip and discard are treated alike: both exchange the buffers at each present.
    made->swapsBuffers_ = p.SwapEffect != D3DSWAPEFFECT_COPY;
    made->fastPaths_ = fastPaths;
    *device = made;
    return D3D_OK;
}

// Gives back one binding for each occupied slot, so a texture set on two stages is unbound twice,
// matching its two Bind calls. The body runs before the members are destroyed, so creator_ is
// still held at this point.
SoftDevice::~SoftDevice() {
    for (SoftTexture* texture : textures_) {
        if (texture != nullptr) texture->Unbind();
    }
}

HRESULT SoftDevice::GetDeviceCaps(D3DCAPS8* pCaps) {
    refusal_ = DeviceRefusal::None;
    if (pCaps == nullptr) return RefuseCall(&refusal_, DeviceRefusal::NoCapsRecord);
    *pCaps = caps_;
    return D3D_OK;
}

HRESULT SoftDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DTexture8** ppTexture) {
    refusal_ = DeviceRefusal::None;
    if (ppTexture == nullptr) return RefuseCall(&refusal_, DeviceRefusal::NoPlaceForTexture);
    // Starting from null means that a failure which leaves the pointer alone hands the caller
    // null, since *ppTexture is written whatever the result.
    SoftTexture* texture = nullptr;
    const HRESULT result = SoftTexture::Create(this, Width, Height, Levels, Usage, Format, Pool, &texture, &refusal_);
    *ppTexture = texture;
    return result;
}

HRESULT SoftDevice::SetVertexShader(DWORD Handle) {
    refusal_ = DeviceRefusal::None;
    // The handle is read as a vertex format code and decoded into a local first, so a refused
    // handle leaves the previous format and layout in force together.
    VertexLayout layout;
    if (!LayoutOfVertexFormat(Handle, &layout)) return RefuseCall(&refusal_, DeviceRefusal::VertexFormatNotRead);
    vertexShader_ = Handle;
    layout_ = layout;
    pipeline_->VertexFormatChanged();
    return D3D_OK;
}

HRESULT SoftDevice::GetVertexShader(DWORD* pHandle) {
    refusal_ = DeviceRefusal::None;
    if (pHandle == nullptr) return RefuseCall(&refusal_, DeviceRefusal::NoPlaceForVertexFormat);
    *pHandle = vertexShader_;
    return D3D_OK;
}

HRESULT SoftDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    refusal_ = DeviceRefusal::None;
    const HRESULT result = renderStates_.Set(State, Value, &refusal_);
    // A refused value does not mark the pipeline, so it causes no needless resolving of derived
    // state at the next draw.
    if (SUCCEEDED(result)) pipeline_->RenderStateChanged();
    return result;
}

HRESULT SoftDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    refusal_ = DeviceRefusal::None;
    return renderStates_.Get(State, pValue, &refusal_);
}

HRESULT SoftDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
    refusal_ = DeviceRefusal::None;
    const HRESULT result = stageStates_.Set(Stage, Type, Value, &refusal_);
    // The pipeline learns the type but not the stage, so it cannot narrow the change down to one
    // stage.
    if (SUCCEEDED(result)) pipeline_->StageStateChanged(Type);
    return result;
}

HRESULT SoftDevice::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
    refusal_ = DeviceRefusal::None;
    return stageStates_.Get(Stage, Type, pValue, &refusal_);
}

// A null texture empties the stage. The refusals come before any binding is touched, so a refused
// call leaves the stage as it was.
HRESULT SoftDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) {
    refusal_ = DeviceRefusal::None;
    // The bound is the length of textures_; the device's own stageCount_ plays no part here and is
    // applied when a draw is prepared.
    if (Stage >= StageSlots) return RefuseCall(&refusal_, DeviceRefusal::StageBeyondTheLast);
    SoftTexture* texture = nullptr;
    if (pTexture != nullptr) {
        texture = SoftTexture::FromBase(pTexture);
        if (texture == nullptr || !texture->MadeBy(this)) {
            return RefuseCall(&refusal_, DeviceRefusal::TextureOfAnotherDevice);
        }
        // Taken before the old binding goes, in case it is the same texture.
        texture->Bind();
    }
    if (textures_[Stage] != nullptr) textures_[Stage]->Unbind();
    textures_[Stage] = texture;
    pipeline_->TextureChanged();
    return D3D_OK;
}

HRESULT SoftDevice::GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) {
    refusal_ = DeviceRefusal::None;
    if (ppTexture == nullptr) return RefuseCall(&refusal_, DeviceRefusal::NoPlaceForTexture);
    if (Stage >= StageSlots) return RefuseCall(&refusal_, DeviceRefusal::StageBeyondTheLast);
    SoftTexture* texture = textures_[Stage];
    // The caller gets a counted reference of its own to release, separate from the stage's
    // binding. An empty stage gives null and still succeeds.
    if (texture != nullptr) texture->AddRef();
    *ppTexture = texture;
    return D3D_OK;
}

// The depth and stencil values are left unnamed because nothing reads them. A clear is allowed
// outside a scene, as inScene_ is not consulted.
HRESULT SoftDevice::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float, DWORD) {
    refusal_ = DeviceRefusal::None;
    // There is no depth or stencil buffer to clear.
    if (Flags != D3DCLEAR_TARGET) return RefuseCall(&refusal_, DeviceRefusal::ClearOfMoreThanTarget);
    const RenderTarget target = BackBuffer();
    // Work on this record must go with the pixels: anything written to the buffer and not added to
    // drawn would survive the next whole clear of the same colour.
    BufferContents& contents = contents_[backBuffer_];
    // X8R8G8B8 pixels keep no alpha.
    const std::uint32_t pixel = Color & 0x00FFFFFFu;
    const LONG width = static_cast<LONG>(width_);
    const LONG height = static_cast<LONG>(height_);
    // Without rectangles the whole target is cleared, whatever the count. Where it was
    // last cleared whole with the same colour, only what was drawn since differs.
    if (pRects == nullptr) {
        // The colours are compared with alpha already masked off, so a clear with 0xFF102030 after
        // one with 0x00102030 takes the short way.
        if (!fastPaths_ || !contents.wholeCleared || contents.clearColour != pixel) {
            FillRectangle(target, 0, 0, width, height, pixel);
        } else {
            for (const FrameRectangle& drawn : contents.drawn) {
                FillRectangle(target, drawn.x, drawn.y, drawn.x + drawn.width, drawn.y + drawn.height, pixel);
            }
        }
        // After either branch the whole buffer holds this one colour, so the list of drawn areas
        // starts again from nothing.
        contents.wholeCleared = true;
        contents.clearColour = pixel;
        contents.drawn = FrameRegion::None();
        return D3D_OK;
    }
    // A count of zero with rectangles clears none of them. What a rectangle clears
    // counts as drawn: its colour may not be the whole target's.
    for (DWORD r = 0; r < Count; ++r) {
        const D3DRECT& rect = pRects[r];
        // Clips the rectangle to the target, with x2 and y2 exclusive. On a target 640 wide, x
        // from -10 to 700 becomes 0 to 640.
        const LONG left = rect.x1 < 0 ? 0 : rect.x1;
        const LONG top = rect.y1 < 0 ? 0 : rect.y1;
        const LONG right = rect.x2 > width ? width : rect.x2;
        const LONG bottom = rect.y2 > height ? height : rect.y2;
        // Skips rectangles that are empty, reversed or wholly outside. FillRectangle must not see
        // a reversed one, as its negative width would turn into an enormous unsigned pixel count.
        if (left >= right || top >= bottom) continue;
        FillRectangle(target, left, top, right, bottom, pixel);
        contents.drawn.Add(FrameRectangle{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                                          static_cast<int>(bottom - top)});
    }
    return D3D_OK;
}

HRESULT SoftDevice::BeginScene() {
    refusal_ = DeviceRefusal::None;
    if (inScene_) return RefuseCall(&refusal_, DeviceRefusal::AlreadyInScene);
    inScene_ = true;
    return D3D_OK;
}

HRESULT SoftDevice::EndScene() {
    refusal_ = DeviceRefusal::None;
    if (!inScene_) return RefuseCall(&refusal_, DeviceRefusal::NotInScene);
    inScene_ = false;
    return D3D_OK;
}

// The checks establish what RasterisePrimitives takes for granted, and they also run for frames
// left undrawn, so a bad call is refused there too. The length of the vertex data is not passed,
// so the caller must supply enough: one vertex a point, three a listed triangle, and
// PrimitiveCount + 2 for a strip or fan.
HRESULT SoftDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
    refusal_ = DeviceRefusal::None;
    if (!inScene_) return RefuseCall(&refusal_, DeviceRefusal::NotInScene);
    if (!DrawnType(PrimitiveType)) return RefuseCall(&refusal_, DeviceRefusal::PrimitiveTypeNotDrawn);
    if (PrimitiveCount > MaxPrimitiveCount) {
        return RefuseCall(&refusal_, DeviceRefusal::TooManyPrimitives);
    }
    if (pVertexStreamZeroData == nullptr) return RefuseCall(&refusal_, DeviceRefusal::NoVertexData);
    if (vertexShader_ == 0) return RefuseCall(&refusal_, DeviceRefusal::NoVertexFormat);
    // A stride larger than the layout is fine, the extra bytes being stepped over. A smaller one
    // would make neighbouring vertices overlap and the last one read past the data.
    if (VertexStreamZeroStride < layout_.size) return RefuseCall(&refusal_, DeviceRefusal::StrideBelowVertexFormat);
    if (VertexStreamZeroStride > MaxStreamStride) {
        return RefuseCall(&refusal_, DeviceRefusal::StrideTooLarge);
    }
    // No primitives is a draw of nothing, and so is any draw of a frame left undrawn.
    if (PrimitiveCount == 0 || presentsUndrawn_ > 0) return D3D_OK;
    // Reached after the early return above, so a frame left undrawn resolves no state. Any failure
    // here is reported as a locked texture.
    const HRESULT prepared =
        pipeline_->Prepare(PipelineInputs{renderStates_, stageStates_, textures_, stageCount_, layout_.hasSpecular});
    if (FAILED(prepared)) return RefuseCall(&refusal_, DeviceRefusal::BoundTextureLocked);

    // BackBuffer passes this on with the target, and the spans drawn widen it. It is recorded once
    // the draw is done, as a single rectangle for the whole call.
    DrawnArea drawn;
    RasterisePrimitives(PrimitiveType, PrimitiveCount, static_cast<const std::uint8_t*>(pVertexStreamZeroData),
                        VertexStreamZeroStride, BackBuffer(&drawn));
    contents_[backBuffer_].drawn.Add(drawn.AsRectangle());
    return D3D_OK;
}

// Decodes vertices afresh for each primitive, so those shared by neighbouring strip or fan
// triangles are read more than once. The fourth vertex given to DrawTriangle supplies the flat
// colours, apart from the three that set shape and winding.
void SoftDevice::RasterisePrimitives(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const std::uint8_t* bytes,
                                     UINT stride, const RenderTarget& target) {
    // The 64-bit index keeps the byte offset from wrapping. The longest list has 3 * 1,048,575
    // vertices, and at a stride of 1024 the last starts 3,221,221,376 bytes in, beyond a signed
    // 32-bit range.
    const auto vertexAt = [&](std::uint64_t index) { return ReadVertex(layout_, bytes + index * stride); };
    const auto cull = static_cast<D3DCULL>(renderStates_[D3DRS_CULLMODE]);
    // The point size within its limits, which stay within the largest size offered.
    const float sizeMaximum = renderStates_.AsFloat(D3DRS_POINTSIZE_MAX);
    const float sizeMinimum = renderStates_.AsFloat(D3DRS_POINTSIZE_MIN);
    const float size = renderStates_.AsFloat(D3DRS_POINTSIZE);
    // With limits of 1 and 64, a size of 100 becomes 64, 0.5 becomes 1 and 10 stays 10.
    const float pointSize = size > sizeMaximum ? sizeMaximum : (size < sizeMinimum ? sizeMinimum : size);
    for (UINT k = 0; k < PrimitiveCount; ++k) {
        switch (PrimitiveType) {
            case D3DPT_POINTLIST:
                DrawPoint(vertexAt(k), pointSize, *pipeline_, target);
                break;
            case D3DPT_TRIANGLELIST: {
                // Triangle k takes vertices 3k to 3k + 2, so k = 2 reads 6, 7 and 8. The first is
                // kept in a local because it also gives the flat colours.
                const RasterVertex first = vertexAt(3 * std::uint64_t{k});
                DrawTriangle(first, vertexAt(3 * std::uint64_t{k} + 1), vertexAt(3 * std::uint64_t{k} + 2), first, cull,
                             *pipeline_, target);
                break;
            }
            case D3DPT_TRIANGLESTRIP: {
                // Every odd triangle swaps its first two vertices to keep the strip's winding.
                const RasterVertex first = vertexAt(k);
                const RasterVertex second = vertexAt(k + 1);
                const RasterVertex third = vertexAt(k + 2);
                // An even triangle and the odd one after it often make a rectangle: one
                // span per row then, not two ragged ones.
                if (fastPaths_ && k % 2 == 0 && k + 1 < PrimitiveCount) {
                    // The four corners are the vertices of triangles k and k + 1. Vertex k + 3
                    // exists only because the test above made sure that the odd triangle is part
                    // of the draw.
                    const RasterVertex corners[4] = {first, second, third, vertexAt(k + 3)};
                    if (DrawStripRectangle(corners, cull, *pipeline_, target)) {
                        // Skips the odd triangle just covered; the loop's own step then lands on
                        // the next even one. When the four corners do not qualify, control falls
                        // through and both triangles are drawn singly.
                        ++k;
                        break;
                    }
                }
                if (k % 2 == 0) {
                    DrawTriangle(first, second, third, first, cull, *pipeline_, target);
                } else {
                    // Triangle 1 is drawn as vertices 2, 1, 3, yet its flat colours still come
                    // from vertex 1: the swap mends the winding and nothing else.
                    DrawTriangle(second, first, third, first, cull, *pipeline_, target);
                }
                break;
            }
            default: {
                // A fan's triangle k is centre, k + 1, k + 2; its flat colours are those of k + 1.
                const RasterVertex second = vertexAt(k + 1);
                // Triangle 0 is vertices 0, 1, 2 and triangle 1 is 0, 2, 3. DrawPrimitiveUP has
                // refused the other types, so a fan is what arrives here.
                DrawTriangle(vertexAt(0), second, vertexAt(k + 2), second, cull, *pipeline_, target);
                break;
            }
        }
    }
}

HRESULT SoftDevice::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                            const RGNDATA* pDirtyRegion) {
    refusal_ = DeviceRefusal::None;
    if (inScene_) return RefuseCall(&refusal_, DeviceRefusal::InsideScene);
    if (pSourceRect != nullptr || pDestRect != nullptr || hDestWindowOverride != nullptr || pDirtyRegion != nullptr) {
        return RefuseCall(&refusal_, DeviceRefusal::PresentRegions);
    }
    // Counted down before the frame is handed over, and even if the presenter then fails. Starting
    // from 2, the first two frames are presented without their draws and the third is drawn.
    if (presentsUndrawn_ > 0) --presentsUndrawn_;
    // ChangedSinceShown must run here, while shown_ still describes the previous frame; the
    // assignment further down replaces it.
    FrameView frame{buffers_[backBuffer_].get(), width_, height_, width_, ChangedSinceShown()};
    const HRESULT result = presenter_->PresentFrame(frame, presentationInterval_);
    // After a failed present nothing is known of what the presenter shows.
    shownKnown_ = SUCCEEDED(result);
    // Copied before the swap, while backBuffer_ still names the buffer just presented. After a
    // failure the old record stays but is not used, and the next present reports the whole frame
    // as changed.
    if (shownKnown_) shown_ = contents_[backBuffer_];
    // With a copying swap the back buffer is shown in place and keeps its pixels.
    if (swapsBuffers_) backBuffer_ = 1 - backBuffer_;
    // Other success codes from the presenter become D3D_OK. On failure its code is returned,
    // though the buffers have been exchanged all the same.
    return FAILED(result) ? result : D3D_OK;
}

HRESULT SoftDevice::GetFailureCause(std::string* pCause) {
    // Leaves refusal_ as it is, so asking twice gives the same cause.
    return GiveRefusal(refusal_, pCause);
}

// Two frames over the same clear colour can differ only where one of them was drawn on, so the
// result joins both lists. If the shown frame drew at x 10 to 20 and this one at 30 to 40, the
// first area must go back to the clear colour and the second shows something new.
FrameRegion SoftDevice::ChangedSinceShown() const {
    const BufferContents& now = contents_[backBuffer_];
    // If any of these conditions fails, the two buffers have no common background to compare
    // against, and the whole frame counts as changed.
    if (!fastPaths_ || !shownKnown_ || !shown_.wholeCleared || !now.wholeCleared ||
        shown_.clearColour != now.clearColour) {
        return FrameRegion::Whole();
    }
    FrameRegion changed = FrameRegion::None();
    for (const FrameRectangle& drawn : shown_.drawn) changed.Add(drawn);
    for (const FrameRectangle& drawn : now.drawn) changed.Add(drawn);
    return changed;
}

// Fills the pixels from (left, top) up to but not including (right, bottom).
void SoftDevice::FillRectangle(const RenderTarget& target, LONG left, LONG top, LONG right, LONG bottom,
                               std::uint32_t pixel) {
    // The kernel fills one unbroken run of pixels, hence a call for each row. With a pitch of 640,
    // row 2 from left = 5 starts at pixel 1285. Bounds are not checked here; callers pass clipped
    // rectangles.
    for (LONG y = top; y < bottom; ++y) {
        kernels_->fillPixels(target.pixels + std::size_t(y) * target.pitchInPixels + left, std::size_t(right - left),
                             pixel);
    }
}

// Built anew for each use, because Present changes which buffer is the back one. Rows lie without
// padding, so the pitch equals the width.
RenderTarget SoftDevice::BackBuffer(DrawnArea* pDrawn) {
    return RenderTarget{buffers_[backBuffer_].get(), static_cast<int>(width_), static_cast<int>(height_),
                        static_cast<int>(width_), pDrawn};
}
