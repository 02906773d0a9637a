// Frames kept in memory.
#include "platform/softgpu/MemoryPresenter.h"

#include <cstring>
#include <new>

#include "gfx/ResultCodes.h"

bool MemoryPresenter::HoldFrameOf(UINT width, UINT height) {
    if (pixels_ && width_ == width && height_ == height) return true;
    // The new storage is allocated, zeroed, before reset frees the old, so both exist for a
    // moment. On failure the size becomes 0 x 0.
    pixels_.reset(new (std::nothrow) std::uint32_t[std::size_t{width} * height]());
    width_ = pixels_ ? width : 0;
    height_ = pixels_ ? height : 0;
    return pixels_ != nullptr;
}

HRESULT MemoryPresenter::PresentFrame(const FrameView& frame, UINT presentationInterval) {
    if (FAILED(failure_)) return failure_;
    if (frame.pixels == nullptr || frame.pitchInPixels < frame.width) return E_INVALIDARG;
    if (!HoldFrameOf(frame.width, frame.height)) return E_OUTOFMEMORY;
    for (UINT row = 0; row < frame.height; ++row) {
        // Rows are copied singly to drop the source's padding: with a pitch of 1024 and a width of
        // 800, row 2 moves from offset 2048 to 1600.
        const std::uint32_t* source = frame.pixels + std::size_t(row) * frame.pitchInPixels;
        std::uint32_t* destination = pixels_.get() + std::size_t(row) * frame.width;
        std::memcpy(destination, source, std::size_t{frame.width} * sizeof *destination);
    }
    // Reached only after a full copy, so failed presents are not counted.
    ++framesPresented_;
    lastInterval_ = presentationInterval;
    lastChanged_ = frame.changed;
    return D3D_OK;
}

IPresenter* MemoryPresenterSource::PresenterForWindow(HWND window) {
    if (window_ != nullptr && window != window_) return nullptr;
    return &presenter_;
}
