// Why the adapter over the system's Direct3D 8, its devices or their textures refuse a
// call, one value per refusal, and the words that each one's GetFailureCause gives for it:
// the adapter's own refusals, and the system's read from its code.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/D3D8Types.h"

enum class AdapterRefusal : std::uint8_t {
    // The latest call was not refused, or the system's code says all there is.
    None,
    // The system's refusals, read from its code.
    SystemRefusedValue,
    SystemDoesNotOffer,
    OutOfVideoMemory,
    DeviceLost,
    WrongTextureFormat,
    FormatNotOffered,
    FullScreenModeNotOffered,
    // The adapter's own.
    NoPlaceForDirect3D,
    NoDirect3DLibrary,
    NoDirect3DObject,
    NoParametersOrPlaceForDevice,
    WindowNotTheDesktops,
    NoCapsRecord,
    NoPlaceForTexture,
    NoPlaceForVertexFormat,
    NoPlaceForValue,
    StageBeyondTheLast,
    TextureOfAnotherDevice,
    MoreRectanglesThanMemory,
    NoVertices,
    PresentRegions,
    NoPlaceForLevelDescription,
    NoPlaceForLockedRectangle,
    BackBufferNotRead,
};

// The last value: the table of words is checked up to it, and a test walks every value
// from None to it.
inline constexpr AdapterRefusal LastAdapterRefusal = AdapterRefusal::BackBufferNotRead;

// The refusal a failure code of the system's stands for; None where the code says all
// there is.
AdapterRefusal SystemRefusal(HRESULT code);

// The words for a refusal; the empty string for None.
std::string AdapterRefusalWords(AdapterRefusal refusal);
