// Everything about each texture stage operation in one table row: the shape it runs as,
// the arguments that shape reads, whether it may be an alpha operation, and its kernels
// in every form. The device's accepted values, its caps and its stage cascade all read
// this table.
#pragma once

#include "gfx/D3D8Types.h"
#include "platform/softgpu/CombiningKernels.h"

// Every operation runs as one shape over up to three arguments: a channel operation on
// two, or MultiplyAdd or Lerp on three.
enum class OperationShape { Disable, Channels, MultiplyAdd, Lerp };

// Where a shape's argument comes from: one of the stage's three arguments (ARG0, ARG1,
// ARG2) or a fixed source, with modifier bits set and then toggled, (source | set) ^ toggle.
// The operations that weigh by an alpha or by a complement name an argument again with
// the modifiers that make it.
struct ArgumentRecipe {
    int stageArgument = -1;
    DWORD fixedSource = 0;
    DWORD set = 0;
    DWORD toggle = 0;

    DWORD From(const DWORD (&stageArguments)[3]) const {
        const DWORD source = stageArgument >= 0 ? stageArguments[stageArgument] : fixedSource;
        return (source | set) ^ toggle;
    }
};

struct TextureOperation {
    D3DTEXTUREOP op;
    OperationShape shape;
    // Whether ALPHAOP accepts it: the four that mix a colour with an alpha are colour
    // operations only.
    bool alphaOperation;
    // The shape's arguments, and which of them it reads (the selections read one).
    ArgumentRecipe args[3];
    bool reads[3];
    // PREMODULATE passes its first argument on; the next stage's texture is then
    // multiplied by this stage's result.
    bool premodulatesNext;
    // DOTPRODUCT3 writes all four channels, so the stage's alpha operation is not run.
    bool fillsAlpha;
    // A channel shape's kernels: portable, then the 128-bit and 256-bit vector forms
    // (null where there is none).
    CombineFunction portable;
    CombineFunction vector128;
    CombineFunction vector256;
    // A three-argument shape's kernel.
    TernaryFunction ternary;
    // DOTPRODUCT3 against one colour (the texture factor), in the same three forms.
    DotWithColourFunction withColourPortable;
    DotWithColourFunction withColourVector128;
    DotWithColourFunction withColourVector256;
};

// The row of a supported operation (DISABLE among them), or null.
const TextureOperation* FindTextureOperation(DWORD op);
// The operations the device carries out, as a TextureOpCaps mask.
DWORD SupportedTextureOps();
