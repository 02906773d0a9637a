// The system's Direct3D 8 (d3d8.dll) as the adapter sees it: its Direct3D object, device
// and textures behind a narrow interface of plain types, so that the file that speaks to
// the system (SystemDirect3D.cpp, which includes d3d8.h) and the files that implement the
// platform's interfaces (which include gfx/) never see each other's declarations of the
// same names. Results are the system's own codes; enumerations and flags pass as their
// numbers, which the platform's interfaces share with the system's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using SystemResult = std::int32_t;

// The capability record, word for word: every field of Direct3D 8's record is four bytes
// (a number, a set of bits or a float), and both sides check that theirs has this size
// and these fields at these places.
inline constexpr std::size_t SystemCapsWords = 53;
inline constexpr std::size_t SystemCapsTextureOpCapsOffset = 36 * 4;
inline constexpr std::size_t SystemCapsMaxTextureBlendStagesOffset = 37 * 4;
inline constexpr std::size_t SystemCapsMaxPixelShaderValueOffset = 52 * 4;
struct SystemCaps {
    std::array<std::uint32_t, SystemCapsWords> words{};
};

struct SystemRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct SystemPresentParameters {
    std::uint32_t backBufferWidth = 0;
    std::uint32_t backBufferHeight = 0;
    std::uint32_t backBufferFormat = 0;
    std::uint32_t backBufferCount = 0;
    std::uint32_t multiSampleType = 0;
    std::uint32_t swapEffect = 0;
    // The system's window handle.
    void* deviceWindow = nullptr;
    std::int32_t windowed = 0;
    std::int32_t enableAutoDepthStencil = 0;
    std::uint32_t autoDepthStencilFormat = 0;
    std::uint32_t flags = 0;
    std::uint32_t refreshRateInHz = 0;
    std::uint32_t presentationInterval = 0;
};

struct SystemSurfaceDescription {
    std::uint32_t format = 0;
    std::uint32_t type = 0;
    std::uint32_t usage = 0;
    std::uint32_t pool = 0;
    std::uint32_t size = 0;
    std::uint32_t multiSampleType = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct SystemLockedRect {
    std::int32_t pitch = 0;
    void* bits = nullptr;
};

// One system texture; destroying it releases the system's reference.
class SystemTexture {
public:
    virtual ~SystemTexture() = default;
    virtual std::uint32_t LevelCount() = 0;
    virtual SystemResult LevelDescription(std::uint32_t level, SystemSurfaceDescription* pDescription) = 0;
    // rect null locks the whole level.
    virtual SystemResult Lock(std::uint32_t level, SystemLockedRect* pLocked, const SystemRect* rect,
                              std::uint32_t flags) = 0;
    virtual SystemResult Unlock(std::uint32_t level) = 0;
};

// One system device; destroying it releases the system's reference.
class SystemDevice {
public:
    virtual ~SystemDevice() = default;
    virtual SystemResult Caps(SystemCaps* pCaps) = 0;
    virtual SystemResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                       std::uint32_t usage, std::uint32_t format, std::uint32_t pool,
                                       std::unique_ptr<SystemTexture>* pTexture) = 0;
    virtual SystemResult SetVertexShader(std::uint32_t handle) = 0;
    virtual SystemResult GetVertexShader(std::uint32_t* pHandle) = 0;
    virtual SystemResult SetRenderState(std::uint32_t state, std::uint32_t value) = 0;
    virtual SystemResult GetRenderState(std::uint32_t state, std::uint32_t* pValue) = 0;
    virtual SystemResult SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) = 0;
    virtual SystemResult GetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t* pValue) = 0;
    // texture null unbinds the stage.
    virtual SystemResult SetTexture(std::uint32_t stage, SystemTexture* texture) = 0;
    // rects null clears the whole target.
    virtual SystemResult Clear(std::uint32_t count, const SystemRect* rects, std::uint32_t flags, std::uint32_t colour,
                               float z, std::uint32_t stencil) = 0;
    virtual SystemResult BeginScene() = 0;
    virtual SystemResult EndScene() = 0;
    virtual SystemResult DrawPrimitiveUP(std::uint32_t primitiveType, std::uint32_t primitiveCount,
                                         const void* vertices, std::uint32_t stride) = 0;
    virtual SystemResult Present() = 0;
    // The back buffer's pixels, copied with CopyRects into a lockable surface in system
    // memory and read from there: X8R8G8B8 words, the top row first, rows packed. A back
    // buffer of another format is refused (InvalidCall).
    virtual SystemResult ReadBackBuffer(std::vector<std::uint32_t>* pPixels, std::uint32_t* pWidth,
                                        std::uint32_t* pHeight) = 0;
};

// The system's Direct3D object; destroying it releases the system's reference.
class SystemDirect3D {
public:
    virtual ~SystemDirect3D() = default;
    virtual SystemResult CheckDeviceFormat(std::uint32_t adapter, std::uint32_t deviceType,
                                           std::uint32_t adapterFormat, std::uint32_t usage,
                                           std::uint32_t resourceType, std::uint32_t checkFormat) = 0;
    virtual SystemResult DeviceCaps(std::uint32_t adapter, std::uint32_t deviceType, SystemCaps* pCaps) = 0;
    // The parameters come back as the system completed them.
    virtual SystemResult CreateDevice(std::uint32_t adapter, std::uint32_t deviceType, void* focusWindow,
                                      std::uint32_t behaviourFlags, SystemPresentParameters* pParameters,
                                      std::unique_ptr<SystemDevice>* pDevice) = 0;
};

enum class SystemDirect3DLoad {
    Loaded,
    // d3d8.dll is not there or would not load.
    NoLibrary,
    // It has no Direct3DCreate8, or that made no object.
    NoDirect3D,
    // No memory for the objects that stand for the system's.
    NoMemory,
};

// Loads d3d8.dll, which stays loaded for the rest of the process, and makes its Direct3D
// object. Other than Loaded, *pWhy gets the system's words where it has some.
SystemDirect3DLoad LoadSystemDirect3D(std::unique_ptr<SystemDirect3D>* pDirect3D, std::string* pWhy);
