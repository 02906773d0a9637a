// The capture run on Windows' own Direct3D 8: the adapter over d3d8.dll, whose devices
// find their windows here (a window of the Windows desktop for each of the headless
// desktop's) and hand the frames they present to the run.
#include "tools/capture/SystemCapture.h"

#include <new>
#include <utility>
#include <vector>

#include "platform/desktop/win32/Win32Desktop.h"
#include "platform/direct3d8/Direct3D8Adapter.h"
#include "platform/imaging/TextureTool.h"

namespace {

// The system's windows take no input for the run: its clicks come from the script.
class IgnoredEvents final : public IWindowEvents {
public:
    void Click() override {}
    void MouseMove(std::int16_t, std::int16_t, float, float) override {}
};

class SystemCapture final : public SystemCapturePlatform,
                            private IDirectXFactory,
                            private ISystemWindows,
                            private IPresentedFrames {
public:
    SystemCapture(HeadlessDesktop& desktop, unsigned first, unsigned last, HeadlessDesktop::PresentCallback onFrame)
        : desktop_(desktop), first_(first), last_(last), onFrame_(std::move(onFrame)) {}

    IDirectXFactory& Factory() override { return *this; }

private:
    struct WindowPair {
        HWND headless;
        HWND system;
    };

    HRESULT CreateDirectX8(IDirectX8** ppRoot) override { return CreateDirect3D8Root(*this, *this, ppRoot); }
    HRESULT CreateD3DX8(ID3DX8** ppTextureTool) override { return CreateTextureTool(ppTextureTool); }

    // A live window of the headless desktop gets a shown window of the system's with the
    // same description the first time a device asks for it.
    void* SystemWindowOf(HWND window) override {
        const HeadlessWindowState* state = desktop_.WindowState(window);
        if (state == nullptr || state->destroyed) return nullptr;
        for (const WindowPair& pair : windows_) {
            if (pair.headless == window) return systemDesktop_.SystemWindowOf(pair.system);
        }
        HWND made = nullptr;
        if (FAILED(systemDesktop_.CreateMainWindow(state->description, &ignored_, &made))) return nullptr;
        try {
            windows_.push_back(WindowPair{window, made});
        } catch (const std::bad_alloc&) {
            static_cast<void>(systemDesktop_.DestroyWindow(made));
            return nullptr;
        }
        if (FAILED(systemDesktop_.ShowWindow(made))) return nullptr;
        return systemDesktop_.SystemWindowOf(made);
    }

    bool WantsNextFrame() override {
        // Once a frame the system's windows get their messages, as the program's own
        // pump would give them.
        static_cast<void>(systemDesktop_.PumpMessages());
        ++presents_;
        return presents_ >= first_ && presents_ <= last_;
    }

    void FramePresented(const FrameView& frame) override { onFrame_(frame, presents_); }

    HeadlessDesktop& desktop_;
    const unsigned first_;
    const unsigned last_;
    HeadlessDesktop::PresentCallback onFrame_;
    Win32Desktop systemDesktop_;
    IgnoredEvents ignored_;
    std::vector<WindowPair> windows_;
    unsigned presents_ = 0;
};

}  // namespace

std::string SystemDirect3DUnavailable() {
    return {};
}

std::unique_ptr<SystemCapturePlatform> MakeSystemCapturePlatform(HeadlessDesktop& desktop, unsigned first,
                                                                 unsigned last,
                                                                 HeadlessDesktop::PresentCallback onFrame) {
    return std::make_unique<SystemCapture>(desktop, first, last, std::move(onFrame));
}
