// Rules of every render state and texture stage state: default value and accepted values.
#include "platform/softgpu/DeviceState.h"

#include <cmath>

#include "common/BitCast.h"
#include "gfx/ResultCodes.h"
#include "platform/softgpu/TextureOperations.h"

namespace {

using Acceptor = bool (*)(DWORD value);

// For values with no invalid pattern, such as colours, and for states whose value changes nothing
// on this device.
bool AnyValue(DWORD) {
    return true;
}
// Strictly 0 or 1: a 2 is refused and not read as true, so a stored flag can be compared with
// either.
bool Boolean(DWORD value) {
    return value <= 1;
}
// Also serves D3DRS_ZENABLE, whose D3DZB_FALSE is 0; both D3DZB_TRUE and D3DZB_USEW are refused.
bool OnlyFalse(DWORD value) {
    return value == 0;
}
// The factors run without gaps from 1 to 11, so 0 is refused, and so are the two BOTH factors, 12
// and 13, that follow D3DBLEND_SRCALPHASAT.
bool BlendFactor(DWORD value) {
    return value >= D3DBLEND_ZERO && value <= D3DBLEND_SRCALPHASAT;
}
bool CullMode(DWORD value) {
    return value >= D3DCULL_NONE && value <= D3DCULL_CCW;
}
// D3DSHADE_PHONG is the value this leaves out.
bool ShadeMode(DWORD value) {
    return value == D3DSHADE_FLAT || value == D3DSHADE_GOURAUD;
}
bool SolidFill(DWORD value) {
    return value == D3DFILL_SOLID;
}
bool Comparison(DWORD value) {
    return value >= D3DCMP_NEVER && value <= D3DCMP_ALWAYS;
}
bool ByteValue(DWORD value) {
    return value <= 0xFF;
}
bool WriteMask(DWORD value) {
    return value <= 0xF;
}
bool AddBlendOp(DWORD value) {
    return value == D3DBLENDOP_ADD;
}
// Float states travel through the DWORD interface as their bit pattern: 0x3F800000 is 1.0f. A
// numeric cast would give about a thousand million instead.
float FloatOf(DWORD value) {
    return BitCast<float>(value);
}
// Point sizes are finite and not negative; a draw keeps the size between the limits,
// and the limits stay within the largest size offered.
bool PointSize(DWORD value) {
    // A NaN fails the first comparison and positive infinity the second test. There is no upper
    // limit here: 100.0f is accepted although MaxPointSize is 64.
    return FloatOf(value) >= 0.0f && std::isfinite(FloatOf(value));
}
bool PointSizeLimit(DWORD value) {
    // The upper comparison turns away infinity as well, and a NaN fails both, so no separate test
    // for finite values is needed.
    return FloatOf(value) >= 0.0f && FloatOf(value) <= MaxPointSize;
}

// One accepted state, its value in a new device and the test a new value must pass. A state
// without a rule is unknown to both Set and Get.
struct RenderStateRule {
    D3DRENDERSTATETYPE state;
    DWORD defaultValue;
    Acceptor accepts;
};

// States whose values change nothing on this device (depth writes without a depth
// buffer, lighting and vertex colour on pre-transformed vertices, dithering into 8 bits
// per channel, multisampling without samples, the last pixel of lines) take any valid
// value. States the device has no means for accept only their off value.
constexpr RenderStateRule RenderStateRules[] = {
    {D3DRS_ZENABLE, D3DZB_FALSE, OnlyFalse},
    {D3DRS_FILLMODE, D3DFILL_SOLID, SolidFill},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD, ShadeMode},
    {D3DRS_ZWRITEENABLE, 1, Boolean},
    {D3DRS_ALPHATESTENABLE, 0, Boolean},
    {D3DRS_LASTPIXEL, 1, Boolean},
    {D3DRS_SRCBLEND, D3DBLEND_ONE, BlendFactor},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO, BlendFactor},
    {D3DRS_CULLMODE, D3DCULL_CCW, CullMode},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL, Comparison},
    {D3DRS_ALPHAREF, 0, ByteValue},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS, Comparison},
    {D3DRS_DITHERENABLE, 0, Boolean},
    {D3DRS_ALPHABLENDENABLE, 0, Boolean},
    {D3DRS_FOGENABLE, 0, OnlyFalse},
    {D3DRS_SPECULARENABLE, 0, Boolean},
    {D3DRS_STENCILENABLE, 0, OnlyFalse},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF, AnyValue},
    {D3DRS_CLIPPING, 1, Boolean},
    {D3DRS_LIGHTING, 1, Boolean},
    {D3DRS_AMBIENT, 0, AnyValue},
    {D3DRS_COLORVERTEX, 1, Boolean},
    {D3DRS_POINTSIZE, BitCast<DWORD>(1.0f), PointSize},
    {D3DRS_POINTSIZE_MIN, BitCast<DWORD>(0.0f), PointSizeLimit},
    {D3DRS_POINTSPRITEENABLE, 0, OnlyFalse},
    {D3DRS_POINTSCALEENABLE, 0, OnlyFalse},
    {D3DRS_MULTISAMPLEANTIALIAS, 1, Boolean},
    {D3DRS_POINTSIZE_MAX, BitCast<DWORD>(MaxPointSize), PointSizeLimit},
    {D3DRS_COLORWRITEENABLE, 0xF, WriteMask},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD, AddBlendOp},
};

// A linear search; null means that the state is not in the table. Callers use that answer to keep
// numbers outside the table away from the values_ array.
const RenderStateRule* FindRule(D3DRENDERSTATETYPE state) {
    for (const RenderStateRule& rule : RenderStateRules) {
        if (rule.state == state) return &rule;
    }
    return nullptr;
}

// The operations of the table; the four that mix a colour with an alpha exist for
// colours only.
bool TextureOp(DWORD value) {
    // An operation is accepted exactly when the table of texture operations has an entry for it,
    // so adding one there also opens it here.
    return FindTextureOperation(value) != nullptr;
}
bool AlphaTextureOp(DWORD value) {
    const TextureOperation* operation = FindTextureOperation(value);
    return operation != nullptr && operation->alphaOperation;
}
// Splits the argument into its source, the low bits under D3DTA_SELECTMASK, and its modifiers.
// 0x12 is D3DTA_TEXTURE with COMPLEMENT and passes; 0x42 leaves the unknown bit 0x40 and is
// refused; 6 lies beyond D3DTA_TEMP, which is 5.
bool Argument(DWORD value) {
    const DWORD source = value & D3DTA_SELECTMASK;
    const DWORD modifiers = value & ~D3DTA_SELECTMASK;
    return source <= D3DTA_TEMP && (modifiers & ~(D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) == 0;
}
bool ResultRegister(DWORD value) {
    return value == D3DTA_CURRENT || value == D3DTA_TEMP;
}
// Only plain set numbers 0 to 7 pass. The flags that ask for generated coordinates sit in the high
// word, so 0x10000 is refused by the same comparison.
bool CoordinateSet(DWORD value) {
    return value < StageSlots;
}
bool AddressMode(DWORD value) {
    return value >= D3DTADDRESS_WRAP && value <= D3DTADDRESS_MIRRORONCE;
}
bool PointOrLinear(DWORD value) {
    return value == D3DTEXF_POINT || value == D3DTEXF_LINEAR;
}
// D3DTEXF_NONE is 0, so unlike the other two filters this one may be off; anisotropic and higher
// filters are refused.
bool MipFilter(DWORD value) {
    return value <= D3DTEXF_LINEAR;
}
bool NoTextureTransform(DWORD value) {
    return value == D3DTTFF_DISABLE;
}

// Two defaults are needed because stage 0 starts with working operations, while the later stages
// start with D3DTOP_DISABLE.
struct StageStateRule {
    D3DTEXTURESTAGESTATETYPE type;
    DWORD stageZeroDefault;
    DWORD otherStagesDefault;
    Acceptor accepts;
};

// The bump-environment values and anisotropy feed only operations and filters that are
// refused, so any value is kept; so is any level-of-detail bias, border colour and
// most detailed mip level (levels past a texture's last read as its last).
constexpr StageStateRule StageStateRules[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTOP_DISABLE, TextureOp},
    {D3DTSS_COLORARG1, D3DTA_TEXTURE, D3DTA_TEXTURE, Argument},
    {D3DTSS_COLORARG2, D3DTA_CURRENT, D3DTA_CURRENT, Argument},
    {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1, D3DTOP_DISABLE, AlphaTextureOp},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE, D3DTA_TEXTURE, Argument},
    {D3DTSS_ALPHAARG2, D3DTA_CURRENT, D3DTA_CURRENT, Argument},
    {D3DTSS_BUMPENVMAT00, 0, 0, AnyValue},
    {D3DTSS_BUMPENVMAT01, 0, 0, AnyValue},
    {D3DTSS_BUMPENVMAT10, 0, 0, AnyValue},
    {D3DTSS_BUMPENVMAT11, 0, 0, AnyValue},
    {D3DTSS_TEXCOORDINDEX, 0, 0, CoordinateSet},
    {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, AddressMode},
    {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, AddressMode},
    {D3DTSS_BORDERCOLOR, 0, 0, AnyValue},
    {D3DTSS_MAGFILTER, D3DTEXF_POINT, D3DTEXF_POINT, PointOrLinear},
    {D3DTSS_MINFILTER, D3DTEXF_POINT, D3DTEXF_POINT, PointOrLinear},
    {D3DTSS_MIPFILTER, D3DTEXF_NONE, D3DTEXF_NONE, MipFilter},
    {D3DTSS_MIPMAPLODBIAS, 0, 0, AnyValue},
    {D3DTSS_MAXMIPLEVEL, 0, 0, AnyValue},
    {D3DTSS_MAXANISOTROPY, 1, 1, AnyValue},
    {D3DTSS_BUMPENVLSCALE, 0, 0, AnyValue},
    {D3DTSS_BUMPENVLOFFSET, 0, 0, AnyValue},
    {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE, D3DTTFF_DISABLE, NoTextureTransform},
    {D3DTSS_ADDRESSW, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, AddressMode},
    {D3DTSS_COLORARG0, D3DTA_CURRENT, D3DTA_CURRENT, Argument},
    {D3DTSS_ALPHAARG0, D3DTA_CURRENT, D3DTA_CURRENT, Argument},
    {D3DTSS_RESULTARG, D3DTA_CURRENT, D3DTA_CURRENT, ResultRegister},
};

const StageStateRule* FindRule(D3DTEXTURESTAGESTATETYPE type) {
    for (const StageStateRule& rule : StageStateRules) {
        if (rule.type == type) return &rule;
    }
    return nullptr;
}

}  // namespace

// The zeroing gives slots without a rule a defined value, since operator[] reads without looking
// for a rule. The state numbers index the array directly, so a new rule must stay below Slots; the
// highest now is D3DRS_BLENDOP, 171.
RenderStates::RenderStates() : values_{} {
    for (const RenderStateRule& rule : RenderStateRules) values_[rule.state] = rule.defaultValue;
}

HRESULT RenderStates::Set(D3DRENDERSTATETYPE state, DWORD value, DeviceRefusal* pRefusal) {
    const RenderStateRule* rule = FindRule(state);
    if (rule == nullptr) return RefuseCall(pRefusal, DeviceRefusal::UnknownRenderState);
    // The refusal comes before the store, so the earlier value stays in force.
    if (!rule->accepts(value)) return RefuseCall(pRefusal, DeviceRefusal::RenderStateValueNotDrawn);
    values_[state] = value;
    return D3D_OK;
}

HRESULT RenderStates::Get(D3DRENDERSTATETYPE state, DWORD* value, DeviceRefusal* pRefusal) const {
    if (value == nullptr) return RefuseCall(pRefusal, DeviceRefusal::NoPlaceForStateValue);
    // Without this test an unknown number would index values_ beyond its end.
    if (FindRule(state) == nullptr) return RefuseCall(pRefusal, DeviceRefusal::UnknownRenderState);
    *value = values_[state];
    return D3D_OK;
}

// Meant for states that hold float bits, such as the point sizes; no rule is looked up, so the
// state must be one of the table's.
float RenderStates::AsFloat(D3DRENDERSTATETYPE state) const {
    return FloatOf(values_[state]);
}

StageStates::StageStates() : values_{} {
    for (DWORD stage = 0; stage < StageSlots; ++stage) {
        for (const StageStateRule& rule : StageStateRules) {
            values_[stage][rule.type] = stage == 0 ? rule.stageZeroDefault : rule.otherStagesDefault;
        }
        // Must follow the inner loop, which has just written the table's 0 here. Stage 3 thus
        // starts with coordinate set 3.
        values_[stage][D3DTSS_TEXCOORDINDEX] = stage;
    }
}

// A bad stage is reported ahead of a bad state or value. The rule is looked up before the stage is
// checked, which is harmless because the search does not depend on the stage.
HRESULT StageStates::Set(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value, DeviceRefusal* pRefusal) {
    const StageStateRule* rule = FindRule(type);
    if (stage >= StageSlots) return RefuseCall(pRefusal, DeviceRefusal::StageBeyondTheLast);
    if (rule == nullptr) return RefuseCall(pRefusal, DeviceRefusal::UnknownStageState);
    if (!rule->accepts(value)) return RefuseCall(pRefusal, DeviceRefusal::StageStateValueNotDrawn);
    values_[stage][type] = value;
    return D3D_OK;
}

// The checks run from the missing place to the stage to the state, and the first that fails names
// the refusal; *value is written only after all three pass.
HRESULT StageStates::Get(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value, DeviceRefusal* pRefusal) const {
    if (value == nullptr) return RefuseCall(pRefusal, DeviceRefusal::NoPlaceForStateValue);
    if (stage >= StageSlots) return RefuseCall(pRefusal, DeviceRefusal::StageBeyondTheLast);
    if (FindRule(type) == nullptr) return RefuseCall(pRefusal, DeviceRefusal::UnknownStageState);
    *value = values_[stage][type];
    return D3D_OK;
}
