// The words of the software device family's refusals, in one table; those that state a
// limit take it from the constant the check compares with.
#include "platform/softgpu/DeviceRefusal.h"

#include "common/RefusalTable.h"
#include "platform/softgpu/SoftDevice.h"
#include "platform/softgpu/SoftTexture.h"

namespace {

// A row pairs a refusal with a lower-case phrase that has no full stop, and the rows follow the
// order of the enumeration. The two phrases with {} carry a limit as a third member, so a changed
// MaxBackBufferSide or MaxSide changes the words with it; the other rows leave that member out.
// The table is constexpr because the static_assert below reads it at compile time: a value added
// to the enumeration without a row stops the build. That check ends at LastDeviceRefusal, so a
// value added after RectangleOutsideLevel must also become the new LastDeviceRefusal, or its
// missing row goes unnoticed.
constexpr RefusalWords<DeviceRefusal> RefusalTable[] = {
    {DeviceRefusal::NoPlaceForDirect3D, "no place for the Direct3D object"},
    {DeviceRefusal::AdapterBeyondTheOne, "an adapter beyond the one there is"},
    {DeviceRefusal::ReferenceOrSoftwareDevice, "a reference or software device, which is not offered"},
    {DeviceRefusal::UnknownDeviceType, "an unknown device type"},
    {DeviceRefusal::UnknownUsage, "an unknown usage"},
    {DeviceRefusal::NoAdapterFormat, "no adapter format"},
    {DeviceRefusal::UnknownResourceType, "an unknown resource type"},
    {DeviceRefusal::DisplayModeNotOffered, "a display mode other than X8R8G8B8"},
    {DeviceRefusal::ResourceNotPlainTexture, "a resource other than a plain texture"},
    {DeviceRefusal::NoPlaceForDevice, "no place for the device"},
    {DeviceRefusal::NoPresentationParameters, "no presentation parameters"},
    {DeviceRefusal::NoFocusWindow, "no focus window"},
    {DeviceRefusal::UnknownBehaviourFlag, "an unknown behaviour flag"},
    {DeviceRefusal::NotOneVertexProcessing, "not exactly one kind of vertex processing"},
    {DeviceRefusal::VertexProcessingNotInSoftware, "vertex processing other than in software"},
    {DeviceRefusal::PureDevice, "a pure device, which is not offered"},
    {DeviceRefusal::DeviceForSeveralThreads, "a device for several threads, which is not offered"},
    {DeviceRefusal::WindowWithoutPresenter, "a window that nothing presents to"},
    {DeviceRefusal::BackBufferOfNoSize, "a back buffer of no size"},
    {DeviceRefusal::BackBufferTooLarge, "a back buffer wider or taller than {} pixels", SoftDevice::MaxBackBufferSide},
    {DeviceRefusal::SeveralBackBuffers, "more than one back buffer"},
    {DeviceRefusal::UnknownSwapEffect, "an unknown swap effect"},
    {DeviceRefusal::PresentationIntervalNotKept, "a presentation interval the device does not keep"},
    {DeviceRefusal::PresentationFlags, "presentation flags, which the device takes none of"},
    {DeviceRefusal::WindowedDevice, "a windowed device, which is not offered"},
    {DeviceRefusal::BackBufferFormatNotOffered, "a back-buffer format other than X8R8G8B8"},
    {DeviceRefusal::Multisampling, "multisampling, which is not offered"},
    {DeviceRefusal::DepthBuffer, "a depth buffer, which is not offered"},
    {DeviceRefusal::RefreshRateNotOffered, "a refresh rate other than the display's own"},
    {DeviceRefusal::NoCapsRecord, "no caps record to fill"},
    {DeviceRefusal::VertexFormatNotRead, "a vertex format the device does not read"},
    {DeviceRefusal::NoPlaceForVertexFormat, "no place for the vertex format"},
    {DeviceRefusal::UnknownRenderState, "a render state the device does not know"},
    {DeviceRefusal::RenderStateValueNotDrawn, "a render state value the device does not draw"},
    {DeviceRefusal::StageBeyondTheLast, "a texture stage beyond the last"},
    {DeviceRefusal::UnknownStageState, "a texture stage state the device does not know"},
    {DeviceRefusal::StageStateValueNotDrawn, "a texture stage state value the device does not draw"},
    {DeviceRefusal::NoPlaceForStateValue, "no place for the state's value"},
    {DeviceRefusal::TextureOfAnotherDevice, "a texture this device did not make"},
    {DeviceRefusal::ClearOfMoreThanTarget, "a clear of more than the render target"},
    {DeviceRefusal::AlreadyInScene, "already inside a scene"},
    {DeviceRefusal::NotInScene, "not inside a scene"},
    {DeviceRefusal::InsideScene, "inside a scene"},
    {DeviceRefusal::PrimitiveTypeNotDrawn, "a primitive type the device does not draw"},
    {DeviceRefusal::TooManyPrimitives, "more primitives than the device draws at once"},
    {DeviceRefusal::NoVertexData, "no vertex data"},
    {DeviceRefusal::NoVertexFormat, "no vertex shader set"},
    {DeviceRefusal::StrideBelowVertexFormat, "a stride smaller than the vertex format"},
    {DeviceRefusal::StrideTooLarge, "a stride larger than the device allows"},
    {DeviceRefusal::BoundTextureLocked, "a bound texture is locked"},
    {DeviceRefusal::PresentRegions, "rectangles, a window override or a dirty region, which the device does not take"},
    {DeviceRefusal::NoPlaceForTexture, "no place for the texture"},
    {DeviceRefusal::TextureOfNoSize, "a texture of no size"},
    {DeviceRefusal::TextureTooLarge, "a texture wider or taller than {} texels", SoftTexture::MaxSide},
    {DeviceRefusal::MoreLevelsThanChain, "more levels than the texture's full chain"},
    {DeviceRefusal::TextureUsage, "a texture usage, which the device takes none of"},
    {DeviceRefusal::TextureFormatNotOffered, "a texture format other than A8R8G8B8 and X8R8G8B8"},
    {DeviceRefusal::PoolNotKept, "a memory pool the device does not keep textures in"},
    {DeviceRefusal::NoPlaceForLevelDescription, "no place for the level's description"},
    {DeviceRefusal::LevelBeyondTheLast, "a level beyond the texture's last"},
    {DeviceRefusal::NoPlaceForLockedRectangle, "no place for the locked level"},
    {DeviceRefusal::LockFlagsNotTaken, "lock flags other than read-only and no system lock"},
    {DeviceRefusal::LevelAlreadyLocked, "the level is locked already"},
    {DeviceRefusal::RectangleOutsideLevel, "a rectangle not inside the level"},
};

// Every refusal after None has its words.
static_assert(TableCoversAfter(RefusalTable, DeviceRefusal::None, LastDeviceRefusal),
              "a refusal without words in RefusalTable");

}  // namespace

// This is the one way to the words from outside, since the table sits in the unnamed namespace.
// The result is a string of its own, not a pointer into the table, because a phrase with a limit
// does not exist until its number is put in; the caller may keep it as long as it likes. None has
// no row on purpose, and the static_assert starts after it for that reason, so asking about a call
// that succeeded is allowed and needs no test by the caller.
std::string DeviceRefusalWords(DeviceRefusal refusal) {
    // The row is chosen by the refusal's value. StageBeyondTheLast, for one, gives its phrase as
    // it stands, while TextureTooLarge gives a phrase in which SoftTexture::MaxSide stands where
    // the braces were. A wording is therefore changed in the table alone, and no refusal needs a
    // case of its own here.
    return WordsFromTable(RefusalTable, refusal);
}
