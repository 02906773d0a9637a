// Why the software Direct3D object, its devices or their textures refuse a call, one
// value per refusal, and the words that each one's GetFailureCause gives for it.
#pragma once

#include <cstdint>
#include <string>

enum class DeviceRefusal : std::uint8_t {
    // The latest call was not refused.
    None,
    // The root object's Direct3D object.
    NoPlaceForDirect3D,
    // The adapter and the kind of device asked for.
    AdapterBeyondTheOne,
    ReferenceOrSoftwareDevice,
    UnknownDeviceType,
    // The format check.
    UnknownUsage,
    NoAdapterFormat,
    UnknownResourceType,
    DisplayModeNotOffered,
    ResourceNotPlainTexture,
    // The making of a device.
    NoPlaceForDevice,
    NoPresentationParameters,
    NoFocusWindow,
    UnknownBehaviourFlag,
    NotOneVertexProcessing,
    VertexProcessingNotInSoftware,
    PureDevice,
    DeviceForSeveralThreads,
    WindowWithoutPresenter,
    BackBufferOfNoSize,
    BackBufferTooLarge,
    SeveralBackBuffers,
    UnknownSwapEffect,
    PresentationIntervalNotKept,
    PresentationFlags,
    WindowedDevice,
    BackBufferFormatNotOffered,
    Multisampling,
    DepthBuffer,
    RefreshRateNotOffered,
    // The device's state.
    NoCapsRecord,
    VertexFormatNotRead,
    NoPlaceForVertexFormat,
    UnknownRenderState,
    RenderStateValueNotDrawn,
    StageBeyondTheLast,
    UnknownStageState,
    StageStateValueNotDrawn,
    NoPlaceForStateValue,
    TextureOfAnotherDevice,
    // The frame's calls.
    ClearOfMoreThanTarget,
    AlreadyInScene,
    NotInScene,
    InsideScene,
    PrimitiveTypeNotDrawn,
    TooManyPrimitives,
    NoVertexData,
    NoVertexFormat,
    StrideBelowVertexFormat,
    StrideTooLarge,
    BoundTextureLocked,
    PresentRegions,
    // The making of a texture.
    NoPlaceForTexture,
    TextureOfNoSize,
    TextureTooLarge,
    MoreLevelsThanChain,
    TextureUsage,
    TextureFormatNotOffered,
    PoolNotKept,
    // A texture's levels.
    NoPlaceForLevelDescription,
    LevelBeyondTheLast,
    NoPlaceForLockedRectangle,
    LockFlagsNotTaken,
    LevelAlreadyLocked,
    RectangleOutsideLevel,
};

// The last value: the table of words is checked up to it, and a test walks every value
// from None to it.
inline constexpr DeviceRefusal LastDeviceRefusal = DeviceRefusal::RectangleOutsideLevel;

// The words for a refusal; the empty string for None.
std::string DeviceRefusalWords(DeviceRefusal refusal);
