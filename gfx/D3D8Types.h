// The scalar types, enumerations, flags and records of the Direct3D 8 style interface.
// Numbers are Direct3D 8's own, so that code written for it ports by changing includes.
#pragma once

#include <cstdint>

#include "common/ResultError.h"

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;
using D3DCOLOR = std::uint32_t;

// A window of the desktop services; opaque to everything but the desktop that made it.
struct DesktopWindow;
using HWND = DesktopWindow*;

// Success is zero and failures are negative, so most results can be tested by sign.
// CheckDeviceFormat is stricter: a positive code there still means no, so compare its result with
// D3D_OK itself.
inline constexpr HRESULT D3D_OK = 0;
inline constexpr UINT D3DADAPTER_DEFAULT = 0;

// The fixed underlying type makes each such enum as wide as a DWORD. An enumerator passes as a
// DWORD argument without a cast, and a cast the other way is defined even for a number that names
// no enumerator, so a switch must allow for strays.
enum D3DDEVTYPE : std::uint32_t {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
};

// Channels are named from the most significant bit down. An A8R8G8B8 texel is the number
// 0xAARRGGBB, which a little-endian machine stores as the bytes B, G, R, A. R8G8B8 takes three
// bytes a texel, and the X formats carry bits that hold no alpha.
enum D3DFORMAT : std::uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_P8 = 41,
    D3DFMT_D16 = 80,
};

enum D3DRESOURCETYPE : std::uint32_t {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

// The default pool is zero, so a zero-filled descriptor or an omitted pool reads as
// D3DPOOL_DEFAULT, not as an unset value.
enum D3DPOOL : std::uint32_t {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};

enum D3DMULTISAMPLE_TYPE : std::uint32_t {
    D3DMULTISAMPLE_NONE = 0,
};

// Numbering starts at 1, so a zero-filled D3DPRESENT_PARAMETERS names no swap effect and the
// caller has to set one.
enum D3DSWAPEFFECT : std::uint32_t {
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
    D3DSWAPEFFECT_COPY_VSYNC = 4,
};

// The type decides how many vertices n primitives read: n for points, 2n for a line list, n + 1
// for a line strip, 3n for a triangle list, n + 2 for a triangle strip or fan. Two triangles need
// 6 vertices as a list but 4 as a strip, and DrawPrimitiveUP's memory must hold that many strides.
enum D3DPRIMITIVETYPE : std::uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// The numbers have wide gaps and the largest here is 171, so a table indexed directly by state
// needs 172 entries, many of them unused.
enum D3DRENDERSTATETYPE : std::uint32_t {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    // The reference is an integer from 0 to 255, on the scale of an 8-bit alpha, not a float.
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_STENCILENABLE = 52,
    // Holds one D3DCOLOR, 0xAARRGGBB, which stages read through D3DTA_TFACTOR.
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_COLORVERTEX = 141,
    // The point sizes are floats sent through a DWORD parameter: pass the float's bits, not its
    // converted value. A size of 1.0f travels as 0x3F800000; passing the integer 1 would mean a
    // size close to zero.
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSIZE_MIN = 155,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_POINTSCALEENABLE = 157,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_POINTSIZE_MAX = 166,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_BLENDOP = 171,
};

enum D3DTEXTURESTAGESTATETYPE : std::uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    // The four matrix entries, like the luminance scale and offset and the mip bias below, are
    // floats passed as their bit patterns.
    D3DTSS_BUMPENVMAT00 = 7,
    D3DTSS_BUMPENVMAT01 = 8,
    D3DTSS_BUMPENVMAT10 = 9,
    D3DTSS_BUMPENVMAT11 = 10,
    // The low 16 bits choose the vertex's coordinate set; the high 16 bits can ask for generated
    // coordinates, so mask before using the value as an index.
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    D3DTSS_MIPMAPLODBIAS = 19,
    D3DTSS_MAXMIPLEVEL = 20,
    D3DTSS_MAXANISOTROPY = 21,
    D3DTSS_BUMPENVLSCALE = 22,
    D3DTSS_BUMPENVLOFFSET = 23,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_ADDRESSW = 25,
    // The third argument of the three-operand operations, D3DTOP_MULTIPLYADD and D3DTOP_LERP.
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28,
};

// The values run from 1 to 26 without a gap, and TextureOpCapBit depends on that. The first stage
// whose colour operation is D3DTOP_DISABLE ends the chain, so later stages have no effect.
enum D3DTEXTUREOP : std::uint32_t {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    // Adds with a bias of one half, so arguments of 0.75 and 0.5 give 0.75, and an argument of 0.5
    // leaves the other unchanged.
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15,
    D3DTOP_BLENDCURRENTALPHA = 16,
    D3DTOP_PREMODULATE = 17,
    D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
    D3DTOP_MODULATECOLOR_ADDALPHA = 19,
    D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
    D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
    D3DTOP_BUMPENVMAP = 22,
    D3DTOP_BUMPENVMAPLUMINANCE = 23,
    D3DTOP_DOTPRODUCT3 = 24,
    D3DTOP_MULTIPLYADD = 25,
    // Argument 0 is the weight of argument 1: with 0.25 there, the result is a quarter of argument
    // 1 and three quarters of argument 2.
    D3DTOP_LERP = 26,
};

// Texture-stage arguments: a source in the low bits and modifier flags above it.
inline constexpr DWORD D3DTA_SELECTMASK = 0x0000000F;
// This source is zero, so it cannot be found with a bit test. Mask with D3DTA_SELECTMASK and
// compare; the sources are numbers, not flags.
inline constexpr DWORD D3DTA_DIFFUSE = 0x00000000;
// The result of the stage before; in stage 0, which has none, it reads as the diffuse colour.
inline constexpr DWORD D3DTA_CURRENT = 0x00000001;
inline constexpr DWORD D3DTA_TEXTURE = 0x00000002;
inline constexpr DWORD D3DTA_TFACTOR = 0x00000003;
inline constexpr DWORD D3DTA_SPECULAR = 0x00000004;
inline constexpr DWORD D3DTA_TEMP = 0x00000005;
inline constexpr DWORD D3DTA_COMPLEMENT = 0x00000010;
// Modifiers combine with a source and with each other: D3DTA_TEXTURE with both flags is 0x32, one
// minus the texture's alpha in every channel.
inline constexpr DWORD D3DTA_ALPHAREPLICATE = 0x00000020;

enum D3DTEXTUREFILTERTYPE : std::uint32_t {
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
};

enum D3DTEXTUREADDRESS : std::uint32_t {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
};

// The values run from 1 to 11 without a gap, as BlendCapBit needs: D3DBLEND_SRCALPHA is 5, so its
// bit is 1 << 4, or 0x10.
enum D3DBLEND : std::uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
};

enum D3DCULL : std::uint32_t {
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};

enum D3DSHADEMODE : std::uint32_t {
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
};

enum D3DFILLMODE : std::uint32_t {
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3,
};

enum D3DZBUFFERTYPE : std::uint32_t {
    D3DZB_FALSE = 0,
    D3DZB_TRUE = 1,
};

// Flexible vertex format bits.
inline constexpr DWORD D3DFVF_XYZ = 0x002;
// An already transformed position of four floats, 16 bytes, against three floats and 12 bytes for
// D3DFVF_XYZ.
inline constexpr DWORD D3DFVF_XYZRHW = 0x004;
// The position kind is a number within these bits, so mask and compare rather than testing a
// single bit.
inline constexpr DWORD D3DFVF_POSITION_MASK = 0x00E;
inline constexpr DWORD D3DFVF_NORMAL = 0x010;
// Parts lie in the vertex in the order of these bits: position, normal, point size, diffuse,
// specular, coordinates. D3DFVF_XYZRHW, D3DFVF_DIFFUSE and D3DFVF_TEX1 together are 0x144, a
// vertex of 16 + 4 + 8 = 28 bytes with two-float coordinates.
inline constexpr DWORD D3DFVF_PSIZE = 0x020;
inline constexpr DWORD D3DFVF_DIFFUSE = 0x040;
inline constexpr DWORD D3DFVF_SPECULAR = 0x080;
inline constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
// The set count is a number, not a group of flags: (0x144 & 0xF00) >> 8 is 1. Combining TEX1 with
// TEX2 therefore asks for three sets.
inline constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
inline constexpr DWORD D3DFVF_TEX0 = 0x000;
inline constexpr DWORD D3DFVF_TEX1 = 0x100;
inline constexpr DWORD D3DFVF_TEX2 = 0x200;
inline constexpr DWORD D3DFVF_TEX3 = 0x300;
inline constexpr DWORD D3DFVF_TEX4 = 0x400;
inline constexpr DWORD D3DFVF_TEX5 = 0x500;
inline constexpr DWORD D3DFVF_TEX6 = 0x600;
inline constexpr DWORD D3DFVF_TEX7 = 0x700;
inline constexpr DWORD D3DFVF_TEX8 = 0x800;

inline constexpr DWORD D3DCLEAR_TARGET = 0x1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
inline constexpr DWORD D3DCLEAR_STENCIL = 0x4;

inline constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x02;
inline constexpr DWORD D3DCREATE_MULTITHREADED = 0x04;
inline constexpr DWORD D3DCREATE_PUREDEVICE = 0x10;
// The software, hardware and mixed vertex processing flags exclude one another; a device is
// created with one of the three.
inline constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
inline constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

inline constexpr DWORD D3DLOCK_READONLY = 0x10;
inline constexpr DWORD D3DLOCK_NOSYSLOCK = 0x800;

inline constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
inline constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;

inline constexpr UINT D3DPRESENT_RATE_DEFAULT = 0;
// Being zero, the default cannot be tested as a bit in D3DCAPS8::PresentationIntervals, unlike the
// two values below.
inline constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0x00000000;
inline constexpr UINT D3DPRESENT_INTERVAL_ONE = 0x00000001;
inline constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

// A texture operation's capability bit is 1 << (operation - 1).
constexpr DWORD TextureOpCapBit(D3DTEXTUREOP operation) { return DWORD{1} << (operation - 1); }
// Operation 1 gives bit 0, D3DTOP_MODULATE (4) gives 0x8 and D3DTOP_LERP (26) gives 0x02000000. An
// operation of 0 would wrap the shift count to 0xFFFFFFFF, which is undefined at run time, so
// check a caller's value first.
inline constexpr DWORD D3DTEXOPCAPS_DISABLE = TextureOpCapBit(D3DTOP_DISABLE);
inline constexpr DWORD D3DTEXOPCAPS_SELECTARG1 = TextureOpCapBit(D3DTOP_SELECTARG1);
inline constexpr DWORD D3DTEXOPCAPS_SELECTARG2 = TextureOpCapBit(D3DTOP_SELECTARG2);
inline constexpr DWORD D3DTEXOPCAPS_MODULATE = TextureOpCapBit(D3DTOP_MODULATE);
inline constexpr DWORD D3DTEXOPCAPS_MODULATE2X = TextureOpCapBit(D3DTOP_MODULATE2X);
inline constexpr DWORD D3DTEXOPCAPS_MODULATE4X = TextureOpCapBit(D3DTOP_MODULATE4X);
inline constexpr DWORD D3DTEXOPCAPS_ADD = TextureOpCapBit(D3DTOP_ADD);
inline constexpr DWORD D3DTEXOPCAPS_ADDSIGNED = TextureOpCapBit(D3DTOP_ADDSIGNED);
inline constexpr DWORD D3DTEXOPCAPS_ADDSIGNED2X = TextureOpCapBit(D3DTOP_ADDSIGNED2X);
inline constexpr DWORD D3DTEXOPCAPS_SUBTRACT = TextureOpCapBit(D3DTOP_SUBTRACT);
inline constexpr DWORD D3DTEXOPCAPS_ADDSMOOTH = TextureOpCapBit(D3DTOP_ADDSMOOTH);
inline constexpr DWORD D3DTEXOPCAPS_BLENDDIFFUSEALPHA = TextureOpCapBit(D3DTOP_BLENDDIFFUSEALPHA);
inline constexpr DWORD D3DTEXOPCAPS_BLENDTEXTUREALPHA = TextureOpCapBit(D3DTOP_BLENDTEXTUREALPHA);
inline constexpr DWORD D3DTEXOPCAPS_BLENDFACTORALPHA = TextureOpCapBit(D3DTOP_BLENDFACTORALPHA);
inline constexpr DWORD D3DTEXOPCAPS_BLENDTEXTUREALPHAPM = TextureOpCapBit(D3DTOP_BLENDTEXTUREALPHAPM);
inline constexpr DWORD D3DTEXOPCAPS_BLENDCURRENTALPHA = TextureOpCapBit(D3DTOP_BLENDCURRENTALPHA);
inline constexpr DWORD D3DTEXOPCAPS_PREMODULATE = TextureOpCapBit(D3DTOP_PREMODULATE);
inline constexpr DWORD D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR = TextureOpCapBit(D3DTOP_MODULATEALPHA_ADDCOLOR);
inline constexpr DWORD D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA = TextureOpCapBit(D3DTOP_MODULATECOLOR_ADDALPHA);
inline constexpr DWORD D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR = TextureOpCapBit(D3DTOP_MODULATEINVALPHA_ADDCOLOR);
inline constexpr DWORD D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA = TextureOpCapBit(D3DTOP_MODULATEINVCOLOR_ADDALPHA);
inline constexpr DWORD D3DTEXOPCAPS_BUMPENVMAP = TextureOpCapBit(D3DTOP_BUMPENVMAP);
inline constexpr DWORD D3DTEXOPCAPS_BUMPENVMAPLUMINANCE = TextureOpCapBit(D3DTOP_BUMPENVMAPLUMINANCE);
inline constexpr DWORD D3DTEXOPCAPS_DOTPRODUCT3 = TextureOpCapBit(D3DTOP_DOTPRODUCT3);
inline constexpr DWORD D3DTEXOPCAPS_MULTIPLYADD = TextureOpCapBit(D3DTOP_MULTIPLYADD);
inline constexpr DWORD D3DTEXOPCAPS_LERP = TextureOpCapBit(D3DTOP_LERP);

// Texture filter capability bits.
inline constexpr DWORD D3DPTFILTERCAPS_MINFPOINT = 0x00000100;
// Each filter use has its own byte: minification from bit 8, mip from bit 16, magnification from
// bit 24. Within it the bit is 1 << (filter - 1), so linear (2) is the second.
inline constexpr DWORD D3DPTFILTERCAPS_MINFLINEAR = 0x00000200;
inline constexpr DWORD D3DPTFILTERCAPS_MIPFPOINT = 0x00010000;
inline constexpr DWORD D3DPTFILTERCAPS_MIPFLINEAR = 0x00020000;
inline constexpr DWORD D3DPTFILTERCAPS_MAGFPOINT = 0x01000000;
inline constexpr DWORD D3DPTFILTERCAPS_MAGFLINEAR = 0x02000000;

// Texture address capability bits.
inline constexpr DWORD D3DPTADDRESSCAPS_WRAP = 0x01;
inline constexpr DWORD D3DPTADDRESSCAPS_MIRROR = 0x02;
inline constexpr DWORD D3DPTADDRESSCAPS_CLAMP = 0x04;
inline constexpr DWORD D3DPTADDRESSCAPS_BORDER = 0x08;
inline constexpr DWORD D3DPTADDRESSCAPS_INDEPENDENTUV = 0x10;
// Breaks the pattern of the modes above. D3DTADDRESS_MIRRORONCE is 5, but 1 << 4 is
// D3DPTADDRESSCAPS_INDEPENDENTUV, so this mode's bit cannot be computed as 1 << (mode - 1).
inline constexpr DWORD D3DPTADDRESSCAPS_MIRRORONCE = 0x20;

// Miscellaneous primitive capability bits.
inline constexpr DWORD D3DPMISCCAPS_CULLNONE = 0x00000010;
// The cull bits are 1 << (mode + 3): D3DCULL_CW is 2, giving 0x20.
inline constexpr DWORD D3DPMISCCAPS_CULLCW = 0x00000020;
inline constexpr DWORD D3DPMISCCAPS_CULLCCW = 0x00000040;
inline constexpr DWORD D3DPMISCCAPS_COLORWRITEENABLE = 0x00000080;
inline constexpr DWORD D3DPMISCCAPS_TSSARGTEMP = 0x00000400;

// Shading capability bits.
inline constexpr DWORD D3DPSHADECAPS_COLORGOURAUDRGB = 0x00000008;
inline constexpr DWORD D3DPSHADECAPS_SPECULARGOURAUDRGB = 0x00000200;
inline constexpr DWORD D3DPSHADECAPS_ALPHAGOURAUDBLEND = 0x00004000;

// A blend factor's capability bit is 1 << (factor - 1).
constexpr DWORD BlendCapBit(D3DBLEND factor) { return DWORD{1} << (factor - 1); }

// Texture capability bits.
inline constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x00000004;
inline constexpr DWORD D3DPTEXTURECAPS_MIPMAP = 0x00004000;

// Rasterisation capability bits.
inline constexpr DWORD D3DPRASTERCAPS_MIPMAPLODBIAS = 0x00002000;

// Device capability bits.
inline constexpr DWORD D3DDEVCAPS_TLVERTEXSYSTEMMEMORY = 0x00000040;
inline constexpr DWORD D3DDEVCAPS_TEXTURESYSTEMMEMORY = 0x00000100;
inline constexpr DWORD D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x00000400;

// The low half of FVFCaps: how many texture-coordinate sets a vertex may carry.
inline constexpr DWORD D3DFVFCAPS_TEXCOORDCOUNTMASK = 0x0000FFFF;

// Comparison capability bits (ZCmpCaps, AlphaCmpCaps).
inline constexpr DWORD D3DPCMPCAPS_NEVER = 0x01;
inline constexpr DWORD D3DPCMPCAPS_LESS = 0x02;
inline constexpr DWORD D3DPCMPCAPS_EQUAL = 0x04;
inline constexpr DWORD D3DPCMPCAPS_LESSEQUAL = 0x08;
inline constexpr DWORD D3DPCMPCAPS_GREATER = 0x10;
inline constexpr DWORD D3DPCMPCAPS_NOTEQUAL = 0x20;
inline constexpr DWORD D3DPCMPCAPS_GREATEREQUAL = 0x40;
inline constexpr DWORD D3DPCMPCAPS_ALWAYS = 0x80;

// Comparison functions of ZFUNC and ALPHAFUNC.
enum D3DCMPFUNC : std::uint32_t {
    // Each function's capability bit is 1 << (function - 1): D3DCMP_LESSEQUAL is 4, giving 0x08.
    D3DCMP_NEVER = 1,
    // The incoming value stands on the left: a depth of 0.3 passes against a stored 0.5, and an
    // equal depth fails.
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

// Source and destination are each multiplied by their factor, then added. With SRCALPHA and
// INVSRCALPHA, an alpha of 0.25 keeps three quarters of the destination.
inline constexpr DWORD D3DBLENDOP_ADD = 1;
inline constexpr DWORD D3DTTFF_DISABLE = 0;

// One bit a channel: 0x7 writes colour and leaves the target's alpha alone, 0xF writes everything,
// and 0 writes nothing.
inline constexpr DWORD D3DCOLORWRITEENABLE_RED = 0x1;
inline constexpr DWORD D3DCOLORWRITEENABLE_GREEN = 0x2;
inline constexpr DWORD D3DCOLORWRITEENABLE_BLUE = 0x4;
inline constexpr DWORD D3DCOLORWRITEENABLE_ALPHA = 0x8;

// The right and bottom edges lie outside the rectangle, so its width is right - left, and equal
// edges make it empty.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct D3DRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

// A dirty region of Present; the devices here accept only none (null).
struct RGNDATA;

// The fields have no default values: a local one declared without an initialiser holds
// indeterminate numbers, so zero it before filling it in.
struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    // BOOL is a 32-bit integer in which any nonzero value means true, so test it against zero, not
    // against 1.
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    // Counts when EnableAutoDepthStencil is nonzero.
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT FullScreen_PresentationInterval;
};

// Mixes bit masks (the Caps fields) with plain limits (the Max fields): test the first with &, and
// compare the second by size.
struct D3DCAPS8 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps;
    DWORD Caps2;
    DWORD Caps3;
    DWORD PresentationIntervals;
    DWORD CursorCaps;
    DWORD DevCaps;
    DWORD PrimitiveMiscCaps;
    DWORD RasterCaps;
    DWORD ZCmpCaps;
    DWORD SrcBlendCaps;
    DWORD DestBlendCaps;
    DWORD AlphaCmpCaps;
    DWORD ShadeCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD CubeTextureFilterCaps;
    DWORD VolumeTextureFilterCaps;
    DWORD TextureAddressCaps;
    DWORD VolumeTextureAddressCaps;
    DWORD LineCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxVolumeExtent;
    DWORD MaxTextureRepeat;
    DWORD MaxTextureAspectRatio;
    DWORD MaxAnisotropy;
    float MaxVertexW;
    float GuardBandLeft;
    float GuardBandTop;
    float GuardBandRight;
    float GuardBandBottom;
    float ExtentsAdjust;
    DWORD StencilCaps;
    DWORD FVFCaps;
    DWORD TextureOpCaps;
    // The number of stages that can blend is separate from the number of textures that can be
    // bound at once, the next field; a multi-stage setup has to respect both.
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD VertexProcessingCaps;
    DWORD MaxActiveLights;
    DWORD MaxUserClipPlanes;
    DWORD MaxVertexBlendMatrices;
    DWORD MaxVertexBlendMatrixIndex;
    float MaxPointSize;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    DWORD VertexShaderVersion;
    DWORD MaxVertexShaderConst;
    DWORD PixelShaderVersion;
    float MaxPixelShaderValue;
};

struct D3DLOCKED_RECT {
    // The byte distance between rows, which may exceed the texels' own width, so step by it and
    // not by width times texel size. In a 4-byte format with a pitch of 256, column 3 of row 2
    // starts at byte 2 * 256 + 3 * 4 = 524.
    INT Pitch;
    void* pBits;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    // For a mip level these are that level's own dimensions, each halved per level and held at 1
    // or more: level 7 of a 256 x 64 texture is 2 x 1.
    UINT Width;
    UINT Height;
};
