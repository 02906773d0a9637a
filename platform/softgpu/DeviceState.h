// The device's render states and texture stage states: which ones exist, their
// defaults, and the values the software device can honour. Values the device cannot
// draw are refused when set, so that a picture never silently differs from what was
// asked for.
#pragma once

#include <cstddef>

#include "gfx/D3D8Types.h"
#include "gfx/ResultCodes.h"
#include "platform/softgpu/Refusal.h"

inline constexpr DWORD StageSlots = 8;
// The largest point size, in pixels.
inline constexpr float MaxPointSize = 64.0f;

class RenderStates {
public:
    // Highest render state number plus one.
    static constexpr std::size_t Slots = 172;

    RenderStates();
    // A refused state or value leaves in *pRefusal why.
    HRESULT Set(D3DRENDERSTATETYPE state, DWORD value, DeviceRefusal* pRefusal);
    HRESULT Get(D3DRENDERSTATETYPE state, DWORD* value, DeviceRefusal* pRefusal) const;
    DWORD operator[](D3DRENDERSTATETYPE state) const { return values_[state]; }
    float AsFloat(D3DRENDERSTATETYPE state) const;

private:
    DWORD values_[Slots];
};

class StageStates {
public:
    // Highest texture stage state number plus one.
    static constexpr std::size_t Slots = 29;

    StageStates();
    // A refused stage, state or value leaves in *pRefusal why.
    HRESULT Set(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value, DeviceRefusal* pRefusal);
    HRESULT Get(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value, DeviceRefusal* pRefusal) const;
    DWORD At(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const { return values_[stage][type]; }

private:
    DWORD values_[StageSlots][Slots];
};
