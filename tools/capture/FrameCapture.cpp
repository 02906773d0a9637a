// The capture run: a headless desktop with a click scripted after the wanted frame, the
// stand-in platform with the chosen stage count or the system's own Direct3D 8, and a
// texture tool that keeps the normal map within reach.
#include "tools/capture/FrameCapture.h"

#include <exception>
#include <new>
#include <optional>

#include "app/ProcessEntry.h"
#include "gfx/ResultCodes.h"
#include "platform/desktop/headless/HeadlessDesktop.h"
#include "platform/factory/PlatformDirectXFactory.h"
#include "tools/capture/RecordingTextureTool.h"
#include "tools/capture/SystemCapture.h"

namespace {

// Passes the root object through and wraps the texture tool in a recording one.
class CaptureFactory final : public IDirectXFactory {
public:
    explicit CaptureFactory(IDirectXFactory& platform) : platform_(platform) {}

    HRESULT CreateDirectX8(IDirectX8** ppRoot) override { return platform_.CreateDirectX8(ppRoot); }

    HRESULT CreateD3DX8(ID3DX8** ppTextureTool) override {
        if (ppTextureTool == nullptr) return D3DERR_INVALIDCALL;
        *ppTextureTool = nullptr;
        ID3DX8* inner = nullptr;
        const HRESULT result = platform_.CreateD3DX8(&inner);
        if (FAILED(result)) return result;
        // The recording tool adopts the reference to the real one.
        auto* recording = new (std::nothrow) RecordingTextureTool(inner);
        if (recording == nullptr) {
            inner->Release();
            return E_OUTOFMEMORY;
        }
        // The program gets one reference, this factory keeps the other.
        recording->AddRef();
        *tool_.Receive() = recording;
        *ppTextureTool = recording;
        return D3D_OK;
    }

    RecordingTextureTool* Tool() const { return tool_.Get(); }

private:
    IDirectXFactory& platform_;
    CountedRef<RecordingTextureTool> tool_;
};

// Reads level 0 of the normal map into red, green, blue, alpha bytes. An empty string on
// success, the reason otherwise.
std::string CopyNormalMap(IDirect3DTexture8* normalMap, CaptureRun& pictures) {
    if (normalMap == nullptr) return "the program made no normal map";
    D3DSURFACE_DESC description{};
    if (FAILED(normalMap->GetLevelDesc(0, &description))) return "the normal map's size could not be read";
    if (description.Format != D3DFMT_A8R8G8B8) return "the normal map is not in the 32-bit format";
    D3DLOCKED_RECT locked{};
    if (FAILED(normalMap->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return "the normal map could not be locked";
    if (locked.pBits == nullptr || locked.Pitch < static_cast<INT>(description.Width * 4)) {
        const bool unlocked = SUCCEEDED(normalMap->UnlockRect(0));
        return unlocked ? "the normal map's level 0 is not laid out as its size says"
                        : "the normal map's level 0 is not laid out as its size says, and could not be unlocked";
    }
    pictures.normalMapWidth = static_cast<int>(description.Width);
    pictures.normalMapHeight = static_cast<int>(description.Height);
    pictures.normalMapRgba.clear();
    pictures.normalMapRgba.reserve(static_cast<std::size_t>(description.Width) * description.Height * 4);
    const auto* level = static_cast<const std::uint8_t*>(locked.pBits);
    for (UINT row = 0; row < description.Height; ++row) {
        // Each texel's bytes lie in memory as blue, green, red, alpha.
        const std::uint8_t* texel = level + static_cast<std::size_t>(row) * static_cast<std::size_t>(locked.Pitch);
        for (UINT column = 0; column < description.Width; ++column, texel += 4) {
            pictures.normalMapRgba.insert(pictures.normalMapRgba.end(), {texel[2], texel[1], texel[0], texel[3]});
        }
    }
    if (FAILED(normalMap->UnlockRect(0))) return "the normal map could not be unlocked";
    return {};
}

// Without a trailing separator, as the program expects its folder; "/" becomes "".
std::string WithoutTrailingSeparators(std::string folder) {
    while (!folder.empty() && folder.back() == PathSeparator) folder.pop_back();
    return folder;
}

}  // namespace

void FrameRgb(const FrameView& frame, std::vector<std::uint8_t>& rgb) {
    rgb.resize(static_cast<std::size_t>(frame.width) * frame.height * 3);
    std::uint8_t* out = rgb.data();
    for (UINT row = 0; row < frame.height; ++row) {
        const std::uint32_t* pixel = frame.pixels + static_cast<std::size_t>(row) * frame.pitchInPixels;
        for (UINT column = 0; column < frame.width; ++column, ++pixel, out += 3) {
            out[0] = static_cast<std::uint8_t>(*pixel >> 16);
            out[1] = static_cast<std::uint8_t>(*pixel >> 8);
            out[2] = static_cast<std::uint8_t>(*pixel);
        }
    }
}

CaptureRun RunCapture(const CaptureOptions& options, const FrameVisitor& visitor) {
    CaptureRun run;
    if (options.frame < 1 || options.frame > LargestCaptureFrame || options.count < 1 ||
        options.count > LargestCaptureFrame - options.frame + 1 || options.stages < 1 ||
        options.stages > LargestStageCount) {
        run.error = "the frame number, the count or the stage count is out of range";
        return run;
    }
    if (FindKernelSet(options.kernels) == nullptr) {
        run.error = std::string("this machine cannot run the ") + KernelSetName(options.kernels) + " kernels";
        return run;
    }
    HeadlessDesktop desktop;
    desktop.SetExitBehaviour(HeadlessDesktop::ExitBehaviour::Throw);
    if (!options.assetsFolder.empty()) desktop.SetProgramFolder(WithoutTrailingSeparators(options.assetsFolder));

    // Loop iteration N presents frame N, then pumps for the N-th time: the click waits for
    // the pumps before the last wanted frame's to pass, so the loop ends after it.
    const auto first = static_cast<unsigned>(options.frame);
    const auto last = static_cast<unsigned>(options.frame + options.count - 1);
    desktop.QueueClick(last - 1);
    unsigned visited = 0;
    bool stopped = false;
    std::string captureError;
    // Made once the platform is, before the program runs.
    std::optional<CaptureFactory> factory;
    const auto onFrame = [&](const FrameView& frame, unsigned presentNumber) {
        if (stopped || presentNumber < first || presentNumber > last) return;
        // Nothing may be thrown back through the device's Present.
        try {
            if (presentNumber == first && !options.normalMapPath.empty()) {
                RecordingTextureTool* tool = factory->Tool();
                captureError = CopyNormalMap(tool != nullptr ? tool->LastBlankTexture() : nullptr, run);
            }
            if (captureError.empty()) captureError = visitor(frame, static_cast<int>(presentNumber));
        } catch (const std::bad_alloc&) {
            captureError = "out of memory while taking frame " + std::to_string(presentNumber);
        }
        if (captureError.empty()) {
            ++visited;
            return;
        }
        stopped = true;
        // A click at the coming pump ends the loop after this frame. Without the memory
        // to queue it, the loop runs its remaining frames unseen and ends as planned.
        try {
            desktop.QueueClick(desktop.PumpCount());
        } catch (const std::bad_alloc&) {
        }
    };

    std::optional<PlatformDirectXFactory> software;
    std::unique_ptr<SystemCapturePlatform> system;
    if (options.device == CaptureDevice::Direct3D8) {
        system = MakeSystemCapturePlatform(desktop, first, last, onFrame);
        if (system == nullptr) {
            run.error = SystemDirect3DUnavailable();
            return run;
        }
        factory.emplace(system->Factory());
    } else {
        SoftDeviceOptions deviceOptions;
        deviceOptions.maxTextureBlendStages = static_cast<UINT>(options.stages);
        deviceOptions.kernels = options.kernels;
        deviceOptions.fastPaths = options.fastPaths;
        // The frames before the first wanted one run the whole loop, the light's steps
        // among them, but draw nothing: the wanted frame is drawn on a device that has
        // drawn nothing before, which the changed regions and clears make no different.
        deviceOptions.firstDrawnPresent = first;
        software.emplace(desktop, deviceOptions);
        desktop.OnPresent(onFrame);
        factory.emplace(*software);
    }

    int status = -1;
    try {
        RunProgram(desktop, *factory);
    } catch (const ProcessExit& exit) {
        status = exit.status;
    } catch (const std::exception& error) {
        run.error = std::string("the demonstration failed: ") + error.what();
        return run;
    }
    if (!captureError.empty()) {
        run.error = captureError;
    } else if (status != ExitNormal) {
        run.programReported = true;
        run.error = "the demonstration ended with status " + std::to_string(status) + " before frame " +
                    std::to_string(last);
    } else if (visited != static_cast<unsigned>(options.count)) {
        run.error = "the demonstration ended before frame " + std::to_string(last);
    }
    if (!run.error.empty()) run.normalMapRgba.clear();
    return run;
}

CapturedPictures CapturePictures(const CaptureOptions& options) {
    CaptureOptions single = options;
    single.count = 1;
    CapturedPictures pictures;
    CaptureRun run = RunCapture(single, [&](const FrameView& frame, int) {
        pictures.frameWidth = static_cast<int>(frame.width);
        pictures.frameHeight = static_cast<int>(frame.height);
        FrameRgb(frame, pictures.frameRgb);
        return std::string();
    });
    pictures.error = std::move(run.error);
    pictures.programReported = run.programReported;
    if (!pictures.error.empty()) {
        pictures.frameRgb.clear();
        return pictures;
    }
    pictures.normalMapWidth = run.normalMapWidth;
    pictures.normalMapHeight = run.normalMapHeight;
    pictures.normalMapRgba = std::move(run.normalMapRgba);
    return pictures;
}
