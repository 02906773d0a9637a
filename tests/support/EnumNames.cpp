// The one table of enumerated names the call log prints, and its look-ups.
#include "tests/support/EnumNames.h"

#include <iterator>

#include "gfx/D3D8Types.h"
#include "gfx/D3DX8.h"
#include "tests/support/CallLog.h"

namespace {

// Turns Direct3D 8 numbers into the names the log prints, from one constant table searched from
// top to bottom. A row is found by its enumeration and its number together, and a row for a render
// or stage state also says which enumeration that state's values belong to. Named makes one
// look-up, for a plain argument or for the state itself. StateValue makes two: the state's row
// gives the enumeration, then the value is looked up in that one, with texture arguments taken
// apart bit by bit. A number that finds no row is printed as a number, decimal from Named and
// hexadecimal from StateValue.
struct NamedValue {
    // Half of the search key. The table has no row of kind Value, so a search for that kind finds
    // nothing.
    ValueKind kind;
    // The other half of the key. It is unique only within its kind: 1 is TRUE as a Boolean and
    // D3DTOP_DISABLE as a TextureOp.
    std::uint32_t value;
    // Points at a string literal, which lasts as long as the program, so the table owns nothing
    // and a row's name can be used at any time.
    const char* name;
    // For a render or stage state: the enumeration its value belongs to.
    ValueKind valueKind;
};

// Each entry is written from its constant, so a name and its number cannot disagree.
#define QUILLMERE_NAMED(kind, constant) \
    { ValueKind::kind, constant, #constant, ValueKind::Value }
// The # operator takes the argument's spelling before any macro expansion, so the printed name is
// the identifier as typed in the row, even where the constant is itself a macro.
#define QUILLMERE_STATE(kind, constant, valueKind) \
    { ValueKind::kind, constant, #constant, ValueKind::valueKind }

// A state missing from here is printed as a decimal number and its values in hexadecimal. A new
// state therefore needs its own row, and the enumeration given as its third argument needs rows
// for the values that should be named. Keep each pair of kind and value single, because the search
// stops at the first match and a second row would never be reached.
constexpr NamedValue NamedValues[] = {
    {ValueKind::Boolean, 0, "FALSE", ValueKind::Value},
    {ValueKind::Boolean, 1, "TRUE", ValueKind::Value},

    QUILLMERE_STATE(RenderState, D3DRS_ZENABLE, ZBuffer),
    QUILLMERE_STATE(RenderState, D3DRS_FILLMODE, FillMode),
    QUILLMERE_STATE(RenderState, D3DRS_SHADEMODE, ShadeMode),
    QUILLMERE_STATE(RenderState, D3DRS_ZWRITEENABLE, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_ALPHATESTENABLE, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_LASTPIXEL, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_SRCBLEND, Blend),
    QUILLMERE_STATE(RenderState, D3DRS_DESTBLEND, Blend),
    QUILLMERE_STATE(RenderState, D3DRS_CULLMODE, Cull),
    QUILLMERE_STATE(RenderState, D3DRS_ZFUNC, Value),
    QUILLMERE_STATE(RenderState, D3DRS_ALPHAREF, Value),
    QUILLMERE_STATE(RenderState, D3DRS_ALPHAFUNC, Value),
    QUILLMERE_STATE(RenderState, D3DRS_DITHERENABLE, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_ALPHABLENDENABLE, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_FOGENABLE, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_SPECULARENABLE, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_STENCILENABLE, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_TEXTUREFACTOR, Value),
    QUILLMERE_STATE(RenderState, D3DRS_CLIPPING, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_LIGHTING, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_AMBIENT, Value),
    QUILLMERE_STATE(RenderState, D3DRS_COLORVERTEX, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_POINTSIZE, Value),
    QUILLMERE_STATE(RenderState, D3DRS_POINTSIZE_MIN, Value),
    QUILLMERE_STATE(RenderState, D3DRS_POINTSPRITEENABLE, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_POINTSCALEENABLE, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_MULTISAMPLEANTIALIAS, Boolean),
    QUILLMERE_STATE(RenderState, D3DRS_POINTSIZE_MAX, Value),
    QUILLMERE_STATE(RenderState, D3DRS_COLORWRITEENABLE, Value),
    QUILLMERE_STATE(RenderState, D3DRS_BLENDOP, Value),

    QUILLMERE_STATE(StageState, D3DTSS_COLOROP, TextureOp),
    QUILLMERE_STATE(StageState, D3DTSS_COLORARG1, TextureArgument),
    QUILLMERE_STATE(StageState, D3DTSS_COLORARG2, TextureArgument),
    QUILLMERE_STATE(StageState, D3DTSS_ALPHAOP, TextureOp),
    QUILLMERE_STATE(StageState, D3DTSS_ALPHAARG1, TextureArgument),
    QUILLMERE_STATE(StageState, D3DTSS_ALPHAARG2, TextureArgument),
    QUILLMERE_STATE(StageState, D3DTSS_BUMPENVMAT00, Value),
    QUILLMERE_STATE(StageState, D3DTSS_BUMPENVMAT01, Value),
    QUILLMERE_STATE(StageState, D3DTSS_BUMPENVMAT10, Value),
    QUILLMERE_STATE(StageState, D3DTSS_BUMPENVMAT11, Value),
    QUILLMERE_STATE(StageState, D3DTSS_TEXCOORDINDEX, Value),
    QUILLMERE_STATE(StageState, D3DTSS_ADDRESSU, TextureAddress),
    QUILLMERE_STATE(StageState, D3DTSS_ADDRESSV, TextureAddress),
    QUILLMERE_STATE(StageState, D3DTSS_BORDERCOLOR, Value),
    QUILLMERE_STATE(StageState, D3DTSS_MAGFILTER, TextureFilter),
    QUILLMERE_STATE(StageState, D3DTSS_MINFILTER, TextureFilter),
    QUILLMERE_STATE(StageState, D3DTSS_MIPFILTER, TextureFilter),
    QUILLMERE_STATE(StageState, D3DTSS_MIPMAPLODBIAS, Value),
    QUILLMERE_STATE(StageState, D3DTSS_MAXMIPLEVEL, Value),
    QUILLMERE_STATE(StageState, D3DTSS_MAXANISOTROPY, Value),
    QUILLMERE_STATE(StageState, D3DTSS_BUMPENVLSCALE, Value),
    QUILLMERE_STATE(StageState, D3DTSS_BUMPENVLOFFSET, Value),
    QUILLMERE_STATE(StageState, D3DTSS_TEXTURETRANSFORMFLAGS, Value),
    QUILLMERE_STATE(StageState, D3DTSS_ADDRESSW, TextureAddress),
    QUILLMERE_STATE(StageState, D3DTSS_COLORARG0, TextureArgument),
    QUILLMERE_STATE(StageState, D3DTSS_ALPHAARG0, TextureArgument),
    QUILLMERE_STATE(StageState, D3DTSS_RESULTARG, TextureArgument),

    QUILLMERE_NAMED(TextureOp, D3DTOP_DISABLE),
    QUILLMERE_NAMED(TextureOp, D3DTOP_SELECTARG1),
    QUILLMERE_NAMED(TextureOp, D3DTOP_SELECTARG2),
    QUILLMERE_NAMED(TextureOp, D3DTOP_MODULATE),
    QUILLMERE_NAMED(TextureOp, D3DTOP_MODULATE2X),
    QUILLMERE_NAMED(TextureOp, D3DTOP_MODULATE4X),
    QUILLMERE_NAMED(TextureOp, D3DTOP_ADD),
    QUILLMERE_NAMED(TextureOp, D3DTOP_ADDSIGNED),
    QUILLMERE_NAMED(TextureOp, D3DTOP_ADDSIGNED2X),
    QUILLMERE_NAMED(TextureOp, D3DTOP_SUBTRACT),
    QUILLMERE_NAMED(TextureOp, D3DTOP_ADDSMOOTH),
    QUILLMERE_NAMED(TextureOp, D3DTOP_BLENDDIFFUSEALPHA),
    QUILLMERE_NAMED(TextureOp, D3DTOP_BLENDTEXTUREALPHA),
    QUILLMERE_NAMED(TextureOp, D3DTOP_BLENDFACTORALPHA),
    QUILLMERE_NAMED(TextureOp, D3DTOP_BLENDTEXTUREALPHAPM),
    QUILLMERE_NAMED(TextureOp, D3DTOP_BLENDCURRENTALPHA),
    QUILLMERE_NAMED(TextureOp, D3DTOP_PREMODULATE),
    QUILLMERE_NAMED(TextureOp, D3DTOP_MODULATEALPHA_ADDCOLOR),
    QUILLMERE_NAMED(TextureOp, D3DTOP_MODULATECOLOR_ADDALPHA),
    QUILLMERE_NAMED(TextureOp, D3DTOP_MODULATEINVALPHA_ADDCOLOR),
    QUILLMERE_NAMED(TextureOp, D3DTOP_MODULATEINVCOLOR_ADDALPHA),
    QUILLMERE_NAMED(TextureOp, D3DTOP_BUMPENVMAP),
    QUILLMERE_NAMED(TextureOp, D3DTOP_BUMPENVMAPLUMINANCE),
    QUILLMERE_NAMED(TextureOp, D3DTOP_DOTPRODUCT3),
    QUILLMERE_NAMED(TextureOp, D3DTOP_MULTIPLYADD),
    QUILLMERE_NAMED(TextureOp, D3DTOP_LERP),

    // The argument's selector; its modifiers are named by the flags below it.
    QUILLMERE_NAMED(TextureArgument, D3DTA_DIFFUSE),
    QUILLMERE_NAMED(TextureArgument, D3DTA_CURRENT),
    QUILLMERE_NAMED(TextureArgument, D3DTA_TEXTURE),
    QUILLMERE_NAMED(TextureArgument, D3DTA_TFACTOR),
    QUILLMERE_NAMED(TextureArgument, D3DTA_SPECULAR),
    QUILLMERE_NAMED(TextureArgument, D3DTA_TEMP),
    QUILLMERE_NAMED(TextureArgument, D3DTA_COMPLEMENT),
    QUILLMERE_NAMED(TextureArgument, D3DTA_ALPHAREPLICATE),

    QUILLMERE_NAMED(TextureFilter, D3DTEXF_NONE),
    QUILLMERE_NAMED(TextureFilter, D3DTEXF_POINT),
    QUILLMERE_NAMED(TextureFilter, D3DTEXF_LINEAR),
    QUILLMERE_NAMED(TextureFilter, D3DTEXF_ANISOTROPIC),

    QUILLMERE_NAMED(TextureAddress, D3DTADDRESS_WRAP),
    QUILLMERE_NAMED(TextureAddress, D3DTADDRESS_MIRROR),
    QUILLMERE_NAMED(TextureAddress, D3DTADDRESS_CLAMP),
    QUILLMERE_NAMED(TextureAddress, D3DTADDRESS_BORDER),
    QUILLMERE_NAMED(TextureAddress, D3DTADDRESS_MIRRORONCE),

    QUILLMERE_NAMED(Blend, D3DBLEND_ZERO),
    QUILLMERE_NAMED(Blend, D3DBLEND_ONE),
    QUILLMERE_NAMED(Blend, D3DBLEND_SRCCOLOR),
    QUILLMERE_NAMED(Blend, D3DBLEND_INVSRCCOLOR),
    QUILLMERE_NAMED(Blend, D3DBLEND_SRCALPHA),
    QUILLMERE_NAMED(Blend, D3DBLEND_INVSRCALPHA),
    QUILLMERE_NAMED(Blend, D3DBLEND_DESTALPHA),
    QUILLMERE_NAMED(Blend, D3DBLEND_INVDESTALPHA),
    QUILLMERE_NAMED(Blend, D3DBLEND_DESTCOLOR),
    QUILLMERE_NAMED(Blend, D3DBLEND_INVDESTCOLOR),
    QUILLMERE_NAMED(Blend, D3DBLEND_SRCALPHASAT),

    QUILLMERE_NAMED(Cull, D3DCULL_NONE),
    QUILLMERE_NAMED(Cull, D3DCULL_CW),
    QUILLMERE_NAMED(Cull, D3DCULL_CCW),

    QUILLMERE_NAMED(ShadeMode, D3DSHADE_FLAT),
    QUILLMERE_NAMED(ShadeMode, D3DSHADE_GOURAUD),

    QUILLMERE_NAMED(FillMode, D3DFILL_POINT),
    QUILLMERE_NAMED(FillMode, D3DFILL_WIREFRAME),
    QUILLMERE_NAMED(FillMode, D3DFILL_SOLID),

    QUILLMERE_NAMED(ZBuffer, D3DZB_FALSE),
    QUILLMERE_NAMED(ZBuffer, D3DZB_TRUE),

    QUILLMERE_NAMED(Format, D3DFMT_UNKNOWN),
    QUILLMERE_NAMED(Format, D3DFMT_R8G8B8),
    QUILLMERE_NAMED(Format, D3DFMT_A8R8G8B8),
    QUILLMERE_NAMED(Format, D3DFMT_X8R8G8B8),
    QUILLMERE_NAMED(Format, D3DFMT_R5G6B5),
    QUILLMERE_NAMED(Format, D3DFMT_X1R5G5B5),
    QUILLMERE_NAMED(Format, D3DFMT_A1R5G5B5),
    QUILLMERE_NAMED(Format, D3DFMT_A4R4G4B4),
    QUILLMERE_NAMED(Format, D3DFMT_P8),
    QUILLMERE_NAMED(Format, D3DFMT_D16),

    QUILLMERE_NAMED(Pool, D3DPOOL_DEFAULT),
    QUILLMERE_NAMED(Pool, D3DPOOL_MANAGED),
    QUILLMERE_NAMED(Pool, D3DPOOL_SYSTEMMEM),
    QUILLMERE_NAMED(Pool, D3DPOOL_SCRATCH),

    QUILLMERE_NAMED(DeviceType, D3DDEVTYPE_HAL),
    QUILLMERE_NAMED(DeviceType, D3DDEVTYPE_REF),
    QUILLMERE_NAMED(DeviceType, D3DDEVTYPE_SW),

    QUILLMERE_NAMED(ResourceType, D3DRTYPE_SURFACE),
    QUILLMERE_NAMED(ResourceType, D3DRTYPE_VOLUME),
    QUILLMERE_NAMED(ResourceType, D3DRTYPE_TEXTURE),
    QUILLMERE_NAMED(ResourceType, D3DRTYPE_VOLUMETEXTURE),
    QUILLMERE_NAMED(ResourceType, D3DRTYPE_CUBETEXTURE),
    QUILLMERE_NAMED(ResourceType, D3DRTYPE_VERTEXBUFFER),
    QUILLMERE_NAMED(ResourceType, D3DRTYPE_INDEXBUFFER),

    QUILLMERE_NAMED(PrimitiveType, D3DPT_POINTLIST),
    QUILLMERE_NAMED(PrimitiveType, D3DPT_LINELIST),
    QUILLMERE_NAMED(PrimitiveType, D3DPT_LINESTRIP),
    QUILLMERE_NAMED(PrimitiveType, D3DPT_TRIANGLELIST),
    QUILLMERE_NAMED(PrimitiveType, D3DPT_TRIANGLESTRIP),
    QUILLMERE_NAMED(PrimitiveType, D3DPT_TRIANGLEFAN),

    QUILLMERE_NAMED(LoadFilter, D3DX_DEFAULT),
    QUILLMERE_NAMED(LoadFilter, D3DX_FILTER_NONE),
    QUILLMERE_NAMED(LoadFilter, D3DX_FILTER_POINT),
    QUILLMERE_NAMED(LoadFilter, D3DX_FILTER_LINEAR),
    QUILLMERE_NAMED(LoadFilter, D3DX_FILTER_TRIANGLE),
    QUILLMERE_NAMED(LoadFilter, D3DX_FILTER_BOX),
};

#undef QUILLMERE_NAMED
#undef QUILLMERE_STATE

// Gives a pointer into the constant table, which the caller must not free, or null when no row
// matches. Find(ValueKind::TextureFilter, 2) gives the row of D3DTEXF_LINEAR.
const NamedValue* Find(ValueKind kind, std::uint32_t value) {
    for (const NamedValue& entry : NamedValues) {
        // Both halves must match. By number alone, 0 would stop at FALSE, the first row, even when
        // a format was asked for and D3DFMT_UNKNOWN was meant.
        if (entry.kind == kind && entry.value == value) return &entry;
    }
    // Null is an ordinary answer, for a number the table does not name. Callers test for it and
    // print the number instead, except where the row is known to exist.
    return nullptr;
}

// A texture argument: its selector's name, then each modifier it carries, joined with
// '|' as the program writes them.
std::string TextureArgumentName(std::uint32_t value) {
    // The order here is the order in which modifiers are printed, whatever the value: 0x32 gives
    // D3DTA_TEXTURE|D3DTA_COMPLEMENT|D3DTA_ALPHAREPLICATE. Each modifier listed must also have a
    // TextureArgument row in the table, because the loop below uses that row without testing for
    // null.
    constexpr std::uint32_t modifiers[] = {D3DTA_COMPLEMENT, D3DTA_ALPHAREPLICATE};
    // Holds the bits not yet explained by a name. For 0x12 the selector is 2 and the rest is 0x10,
    // the complement flag.
    std::uint32_t rest = value & ~D3DTA_SELECTMASK;
    // The selector is a number and not a set of flags, so it is masked out and looked up whole.
    const NamedValue* selector = Find(ValueKind::TextureArgument, value & D3DTA_SELECTMASK);
    // With an unknown selector, such as 7, the whole value is printed as a number, modifiers
    // included, so nothing of it is lost.
    if (selector == nullptr) return Hex(value);
    // Copies the table's text into a string that the modifiers can be added to.
    std::string name = selector->name;
    for (const std::uint32_t modifier : modifiers) {
        if ((rest & modifier) == 0) continue;
        // The std::string around the bar is needed, since two plain character pointers cannot be
        // added.
        name += std::string("|") + Find(ValueKind::TextureArgument, modifier)->name;
        // Clearing the bit marks it as named, so that only unknown bits are left for the test
        // after the loop.
        rest &= ~modifier;
    }
    // A bit that no name covers makes the whole result a number: 0x42 would otherwise print as
    // D3DTA_TEXTURE and hide its 0x40.
    return rest == 0 ? name : Hex(value);
}

}  // namespace

// Looks the number up whole, so a texture argument with a modifier is not taken apart here: 0x12
// comes out as 18. StateValue is the one that splits it.
std::string Named(ValueKind kind, std::uint32_t value) {
    const NamedValue* entry = Find(kind, value);
    // For kind Value the search finds no row, so a plain number always takes the decimal branch.
    return entry != nullptr ? entry->name : Dec(value);
}

// For stage state 16 and value 2, the first look-up finds D3DTSS_MAGFILTER, whose values are of
// kind TextureFilter, and the second finds 2 there and gives D3DTEXF_LINEAR.
std::string StateValue(ValueKind stateKind, std::uint32_t state, std::uint32_t value) {
    const NamedValue* entry = Find(stateKind, state);
    // An unknown state says nothing about its values, so they are treated as plain numbers.
    const ValueKind valueKind = entry != nullptr ? entry->valueKind : ValueKind::Value;
    // Saves a search that would find no row and end in the same hexadecimal text.
    if (valueKind == ValueKind::Value) return Hex(value);
    // This has to come before the general look-up, because a selector combined with a modifier,
    // such as 0x12, has no row of its own and would be printed as a number.
    if (valueKind == ValueKind::TextureArgument) return TextureArgumentName(value);
    const NamedValue* named = Find(valueKind, value);
    // A value outside its enumeration still shows in full: 2 for a Boolean state gives 0x00000002.
    return named != nullptr ? named->name : Hex(value);
}
