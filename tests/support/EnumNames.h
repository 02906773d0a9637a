// The names the call log gives enumerated arguments, so that an expected call reads as
// the program wrote it: "SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR)"
// rather than "SetTextureStageState(0, 16, 0x00000002)". All names come from one table.
#pragma once

#include <cstdint>
#include <string>

// The enumeration an argument belongs to. A render state or a texture stage state also
// says which enumeration its value belongs to; Value marks a plain number or colour.
enum class ValueKind {
    Value,
    Boolean,
    RenderState,
    StageState,
    TextureOp,
    TextureArgument,
    TextureFilter,
    TextureAddress,
    Blend,
    Cull,
    ShadeMode,
    FillMode,
    ZBuffer,
    Format,
    Pool,
    DeviceType,
    ResourceType,
    PrimitiveType,
    LoadFilter,
};

// The name of `value` in its enumeration ("D3DFMT_A8R8G8B8"); a value the table does not
// name shows as its decimal number.
std::string Named(ValueKind kind, std::uint32_t value);

// The value of render state `state` (kind RenderState) or of texture stage state `state`
// (kind StageState), named in the enumeration that state takes: "D3DTOP_MODULATE",
// "D3DTA_TEXTURE|D3DTA_COMPLEMENT", "FALSE". Plain numbers and colours, and values
// their enumeration does not name, show as 0x%08X.
std::string StateValue(ValueKind stateKind, std::uint32_t state, std::uint32_t value);
