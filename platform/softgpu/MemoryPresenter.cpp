// Frames kept in memory.
#include "platform/softgpu/MemoryPresenter.h"

#include <cstring>
#include <new>
#include <utility>

#include "gfx/ResultCodes.h"

bool MemoryPresenter::HoldFrameOf(UINT width, UINT height) {
    if (pixels_ && width_ == width && height_ == height) return true;
    pixels_.reset(new (std::nothrow) std::uint32_t[std::size_t{width} * height]());
    width_ = pixels_ ? width : 0;
    height_ = pixels_ ? height : 0;
    return pixels_ != nullptr;
}

HRESULT MemoryPresenter::PresentFrame(const FrameView& frame, UINT presentationInterval) {
    if (FAILED(failure_)) return failure_;
    if (frame.pixels == nullptr || frame.pitchInPixels < frame.width) return E_INVALIDARG;
    if (!HoldFrameOf(frame.width, frame.height)) return E_OUTOFMEMORY;
    pixelsOwner_ = nullptr;
    for (UINT row = 0; row < frame.height; ++row) {
        const std::uint32_t* source = frame.pixels + std::size_t(row) * frame.pitchInPixels;
        std::uint32_t* destination = pixels_.get() + std::size_t(row) * frame.width;
        std::memcpy(destination, source, std::size_t{frame.width} * sizeof *destination);
    }
    ++framesPresented_;
    lastInterval_ = presentationInterval;
    return D3D_OK;
}

HRESULT MemoryPresenter::PresentBuffer(const void* owner, std::unique_ptr<std::uint32_t[]>& buffer, UINT width,
                                       UINT height, UINT presentationInterval, bool& gaveBackOwn) {
    gaveBackOwn = false;
    if (FAILED(failure_)) return failure_;
    if (!buffer || width == 0 || height == 0) return E_INVALIDARG;
    // The buffer given back must be of the frame's size; one made anew is nobody's.
    const bool sameSize = pixels_ && width_ == width && height_ == height;
    if (!HoldFrameOf(width, height)) return E_OUTOFMEMORY;
    gaveBackOwn = sameSize && owner != nullptr && pixelsOwner_ == owner;
    std::swap(pixels_, buffer);
    pixelsOwner_ = owner;
    ++framesPresented_;
    lastInterval_ = presentationInterval;
    return D3D_OK;
}

IPresenter* MemoryPresenterSource::PresenterForWindow(HWND window) {
    if (window_ != nullptr && window != window_) return nullptr;
    return &presenter_;
}
