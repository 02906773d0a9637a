// A presenter that keeps the last frame in memory, for tests and benchmarks, and a
// presenter source that hands it out.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/present/Presenter.h"

class MemoryPresenter final : public IPresenter {
public:
    // Copies the frame; the copy's storage is reused while the size stays the same.
    // Returns the failure set by FailPresents instead, keeping the previous frame.
    HRESULT PresentFrame(const FrameView& frame, UINT presentationInterval) override;

    // Makes every later present return code (D3D_OK to succeed again).
    void FailPresents(HRESULT code) { failure_ = code; }

    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    // The red, green and blue of pixel (x, y) of the last frame, top byte clear.
    std::uint32_t Pixel(UINT x, UINT y) const { return pixels_[std::size_t(y) * width_ + x] & 0x00FFFFFFu; }
    // Row 0 first, Width() pixels a row, as presented: the top byte is not meaningful.
    std::span<const std::uint32_t> Pixels() const { return {pixels_.get(), std::size_t(width_) * height_}; }
    UINT FramesPresented() const { return framesPresented_; }
    // Where the last frame presented changed, as the device said.
    const FrameRegion& LastChangedRegion() const { return lastChanged_; }
    UINT LastPresentationInterval() const { return lastInterval_; }

private:
    // Makes the storage hold width x height pixels. False when memory runs out; the
    // previous frame is then gone.
    bool HoldFrameOf(UINT width, UINT height);

    std::unique_ptr<std::uint32_t[]> pixels_;
    UINT width_ = 0;
    UINT height_ = 0;
    UINT framesPresented_ = 0;
    UINT lastInterval_ = 0;
    HRESULT failure_ = 0;
    FrameRegion lastChanged_ = FrameRegion::Whole();
};

class MemoryPresenterSource final : public IPresenterSource {
public:
    // Gives the presenter for any window when window is null, else for that window only.
    explicit MemoryPresenterSource(MemoryPresenter& presenter, HWND window = nullptr)
        : presenter_(presenter), window_(window) {}

    IPresenter* PresenterForWindow(HWND window) override;

private:
    MemoryPresenter& presenter_;
    HWND window_;
};
