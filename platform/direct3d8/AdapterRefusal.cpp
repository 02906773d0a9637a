// The words of the adapter's refusals, in one table, and the refusal each of the system's
// failure codes stands for.
#include "platform/direct3d8/AdapterRefusal.h"

#include "common/RefusalTable.h"
#include "gfx/ResultCodes.h"

namespace {

// Direct3D 8 has eight texture stages.
constexpr std::uint64_t StageCount = 8;

// A row pairs a refusal with its words, and the row for a stage out of range also carries
// StageCount, for the {} in its text. None has no row, since it stands for no refusal.
constexpr RefusalWords<AdapterRefusal> RefusalTable[] = {
    {AdapterRefusal::SystemRefusedValue, "the system's Direct3D refused a value, or a call at that point"},
    {AdapterRefusal::SystemDoesNotOffer, "the system's Direct3D does not offer that here"},
    {AdapterRefusal::OutOfVideoMemory, "not enough video memory"},
    {AdapterRefusal::DeviceLost, "the device is lost: the display was taken from it"},
    {AdapterRefusal::WrongTextureFormat, "the device cannot use a texture of that format"},
    {AdapterRefusal::FormatNotOffered, "the adapter cannot use that format there"},
    {AdapterRefusal::FullScreenModeNotOffered, "the display offers no full-screen mode of that size and format"},
    {AdapterRefusal::NoPlaceForDirect3D, "no place for the Direct3D object"},
    {AdapterRefusal::NoDirect3DLibrary, "the system has no Direct3D 8 (d3d8.dll is missing)"},
    {AdapterRefusal::NoDirect3DObject, "the system's Direct3D 8 made no Direct3D object"},
    {AdapterRefusal::NoParametersOrPlaceForDevice, "no parameters, or no place for the device"},
    {AdapterRefusal::WindowNotTheDesktops, "a window the desktop did not make, or one destroyed"},
    {AdapterRefusal::NoCapsRecord, "no record for the capabilities"},
    {AdapterRefusal::NoPlaceForTexture, "no place for the texture"},
    {AdapterRefusal::NoPlaceForVertexFormat, "no place for the vertex format"},
    {AdapterRefusal::NoPlaceForValue, "no place for the value"},
    {AdapterRefusal::StageBeyondTheLast, "a stage beyond the {} there are", StageCount},
    {AdapterRefusal::TextureOfAnotherDevice, "a texture this device did not make"},
    {AdapterRefusal::MoreRectanglesThanMemory, "more rectangles than memory holds"},
    {AdapterRefusal::NoVertices, "no vertices"},
    {AdapterRefusal::PresentRegions,
     "rectangles, another window or a dirty region, which the program's devices do not take"},
    {AdapterRefusal::NoPlaceForLevelDescription, "no place for the level's description"},
    {AdapterRefusal::NoPlaceForLockedRectangle, "no place for the locked rectangle"},
    {AdapterRefusal::BackBufferNotRead, "the back buffer could not be read before the present"},
};
// The check begins after None and ends at LastAdapterRefusal. A value added to the enumeration
// after BackBufferNotRead lies outside it until LastAdapterRefusal is moved to the new value.
static_assert(TableCoversAfter(RefusalTable, AdapterRefusal::None, LastAdapterRefusal),
              "every refusal of the adapter has its words");

}  // namespace

// Reads the code alone, without knowing which call gave it. So FormatNotOffered and
// FullScreenModeNotOffered never come from here: D3DERR_NOTAVAILABLE gives the general
// SystemDoesNotOffer, and a caller that knows what was asked for picks the narrower refusal
// itself.
AdapterRefusal SystemRefusal(HRESULT code) {
    switch (code) {
        case D3DERR_INVALIDCALL:
            return AdapterRefusal::SystemRefusedValue;
        case D3DERR_NOTAVAILABLE:
            return AdapterRefusal::SystemDoesNotOffer;
        case D3DERR_OUTOFVIDEOMEMORY:
            return AdapterRefusal::OutOfVideoMemory;
        case D3DERR_DEVICELOST:
            return AdapterRefusal::DeviceLost;
        case D3DERR_WRONGTEXTUREFORMAT:
            return AdapterRefusal::WrongTextureFormat;
        // Success codes end here too, as do failures without a case, such as E_OUTOFMEMORY. The
        // caller then has only the code to go by.
        default:
            return AdapterRefusal::None;
    }
}

// Builds a new string on each call, so it can throw std::bad_alloc; a caller behind a result code
// has to catch that.
std::string AdapterRefusalWords(AdapterRefusal refusal) {
    return WordsFromTable(RefusalTable, refusal);
}
