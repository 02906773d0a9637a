// The capture run: a headless desktop with a click scripted after the wanted frame, the
// stand-in platform with the chosen stage count, and a texture tool that keeps the
// normal map within reach.
#include "tools/capture/FrameCapture.h"

#include <exception>
#include <new>

#include "app/ProcessEntry.h"
#include "gfx/ResultCodes.h"
#include "platform/desktop/headless/HeadlessDesktop.h"
#include "platform/factory/PlatformDirectXFactory.h"
#include "tools/capture/RecordingTextureTool.h"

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

void CopyFrame(const FrameView& frame, CapturedPictures& pictures) {
    pictures.frameWidth = static_cast<int>(frame.width);
    pictures.frameHeight = static_cast<int>(frame.height);
    pictures.frameRgb.clear();
    pictures.frameRgb.reserve(static_cast<std::size_t>(frame.width) * frame.height * 3);
    for (UINT row = 0; row < frame.height; ++row) {
        const std::uint32_t* pixel = frame.pixels + static_cast<std::size_t>(row) * frame.pitchInPixels;
        for (UINT column = 0; column < frame.width; ++column, ++pixel) {
            pictures.frameRgb.push_back(static_cast<std::uint8_t>(*pixel >> 16));
            pictures.frameRgb.push_back(static_cast<std::uint8_t>(*pixel >> 8));
            pictures.frameRgb.push_back(static_cast<std::uint8_t>(*pixel));
        }
    }
}

// Reads level 0 of the normal map into red, green, blue, alpha bytes. An empty string on
// success, the reason otherwise.
std::string CopyNormalMap(IDirect3DTexture8* normalMap, CapturedPictures& pictures) {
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

CapturedPictures CapturePictures(const CaptureOptions& options) {
    CapturedPictures pictures;
    if (options.frame < 1 || options.frame > LargestCaptureFrame || options.stages < 1 ||
        options.stages > LargestStageCount) {
        pictures.error = "the frame number or the stage count is out of range";
        return pictures;
    }
    if (FindKernelSet(options.kernels) == nullptr) {
        pictures.error = std::string("this machine cannot run the ") + KernelSetName(options.kernels) + " kernels";
        return pictures;
    }
    HeadlessDesktop desktop;
    desktop.SetExitBehaviour(HeadlessDesktop::ExitBehaviour::Throw);
    if (!options.assetsFolder.empty()) desktop.SetProgramFolder(WithoutTrailingSeparators(options.assetsFolder));

    SoftDeviceOptions deviceOptions;
    deviceOptions.maxTextureBlendStages = static_cast<UINT>(options.stages);
    deviceOptions.kernels = options.kernels;
    deviceOptions.fastPaths = options.fastPaths;
    // The frames before the wanted one run the whole loop, the light's steps among them,
    // but draw nothing: the wanted frame is drawn on a device that has drawn nothing
    // before, which the changed regions and clears make no different.
    deviceOptions.firstDrawnPresent = static_cast<UINT>(options.frame);
    PlatformDirectXFactory platform(desktop, deviceOptions);
    CaptureFactory factory(platform);

    // Loop iteration N presents frame N, then pumps for the N-th time: the click waits for
    // N - 1 pumps to pass, so the loop ends after the wanted frame.
    const auto wanted = static_cast<unsigned>(options.frame);
    desktop.QueueClick(wanted - 1);
    bool captured = false;
    std::string captureError;
    desktop.OnPresent([&](const FrameView& frame, unsigned presentNumber) {
        if (presentNumber != wanted) return;
        // Nothing may be thrown back through the device's Present.
        try {
            CopyFrame(frame, pictures);
            if (!options.normalMapPath.empty()) {
                RecordingTextureTool* tool = factory.Tool();
                captureError = CopyNormalMap(tool != nullptr ? tool->LastBlankTexture() : nullptr, pictures);
            }
            captured = captureError.empty();
        } catch (const std::bad_alloc&) {
            captureError = "out of memory while copying the frame";
        }
    });

    int status = -1;
    try {
        RunProgram(desktop, factory);
    } catch (const ProcessExit& exit) {
        status = exit.status;
    } catch (const std::exception& error) {
        pictures.error = std::string("the demonstration failed: ") + error.what();
        return pictures;
    }
    if (!captureError.empty()) {
        pictures.error = captureError;
    } else if (status != ExitNormal) {
        pictures.programReported = true;
        pictures.error = "the demonstration ended with status " + std::to_string(status) + " before frame " +
                         std::to_string(options.frame);
    } else if (!captured) {
        pictures.error = "the demonstration ended before frame " + std::to_string(options.frame);
    }
    if (!pictures.error.empty()) {
        pictures.frameRgb.clear();
        pictures.normalMapRgba.clear();
    }
    return pictures;
}
