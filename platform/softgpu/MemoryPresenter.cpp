// Frames kept in memory.
#include "platform/softgpu/MemoryPresenter.h"

#include <cstring>
#include <new>

#include "gfx/ResultCodes.h"

HRESULT MemoryPresenter::PresentFrame(const FrameView& frame, UINT presentationInterval) {
    if (FAILED(failure_)) return failure_;
    if (frame.pixels == nullptr || frame.pitchInPixels < frame.width) return E_INVALIDARG;
    const std::size_t count = std::size_t{frame.width} * frame.height;
    if (pixels_.size() != count) {
        try {
            pixels_.assign(count, 0);
        } catch (const std::bad_alloc&) {
            pixels_.clear();
            width_ = 0;
            height_ = 0;
            return E_OUTOFMEMORY;
        }
    }
    width_ = frame.width;
    height_ = frame.height;
    for (UINT row = 0; row < frame.height; ++row) {
        const std::uint32_t* source = frame.pixels + std::size_t(row) * frame.pitchInPixels;
        std::uint32_t* destination = pixels_.data() + std::size_t(row) * frame.width;
        std::memcpy(destination, source, std::size_t{frame.width} * sizeof *destination);
    }
    ++framesPresented_;
    lastInterval_ = presentationInterval;
    return D3D_OK;
}

IPresenter* MemoryPresenterSource::PresenterForWindow(HWND window) {
    if (window_ != nullptr && window != window_) return nullptr;
    return &presenter_;
}
