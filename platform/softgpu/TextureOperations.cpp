// The table of texture stage operations: every operation the device carries out, but
// the bump-environment pair.
#include "platform/softgpu/TextureOperations.h"

namespace {

// Describes the texture stage operations as constant rows: which arguments an operation reads, how
// they derive from the stage's three, and which loops compute it. Channel operations have loops of
// their own, while the compound ones are rewritten through argument recipes as MultiplyAdd or
// Lerp. The stage cascade looks rows up with FindTextureOperation and builds its plans from them,
// and SupportedTextureOps derives the capability bits from the same rows, so the two cannot
// disagree.
constexpr DWORD Alpha = D3DTA_ALPHAREPLICATE;
constexpr DWORD Inverse = D3DTA_COMPLEMENT;

// A stage argument as it is, with modifiers set, or toggled; a fixed source with modifiers.
constexpr ArgumentRecipe Arg(int stageArgument, DWORD set = 0, DWORD toggle = 0) {
    // Toggling matters for an argument that already carries a modifier: the inverse of DIFFUSE |
    // COMPLEMENT has to be plain DIFFUSE, which setting the bit again would not give.
    return ArgumentRecipe{stageArgument, 0, set, toggle};
}
constexpr ArgumentRecipe Fixed(DWORD source, DWORD set = 0) {
    // The index -1 marks a source that does not come from the stage's arguments. Nothing needs
    // toggling, since the modifiers of a fixed source are known here.
    return ArgumentRecipe{-1, source, set, 0};
}

// A channel operation on (ARG1, ARG2), with its kernels.
constexpr TextureOperation Channels(D3DTEXTUREOP op, CombineFunction portable, CombineFunction vector128 = nullptr,
                                    CombineFunction vector256 = nullptr) {
    // Marks both arguments as read, so an operation that ignores one needs its own row. A null
    // vector kernel means the table has no loop of that width for the operation.
    return TextureOperation{op,
                            OperationShape::Channels,
                            true,
                            {Arg(1), Arg(2), {}},
                            {true, true, false},
                            false,
                            false,
                            portable,
                            vector128,
                            vector256,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};
}
// A three-argument shape over the recipes, which read all three.
constexpr TextureOperation Ternary(D3DTEXTUREOP op, OperationShape shape, bool alphaOperation, ArgumentRecipe x,
                                   ArgumentRecipe y, ArgumentRecipe z) {
    // Any shape but Lerp gets the MultiplyAdd loop, so a new three-argument shape needs its own
    // case here.
    const TernaryFunction kernel = shape == OperationShape::Lerp ? Lerp : MultiplyAdd;
    return TextureOperation{op,     shape,   alphaOperation, {x, y, z}, {true, true, true},
                            false,  false,   nullptr,        nullptr,   nullptr,
                            kernel, nullptr, nullptr,        nullptr};
}

// Exists so that the PREMODULATE row can borrow its kernels: that operation passes ARG1 through
// and differs in the flag that makes the next stage multiply its texture by the result.
constexpr TextureOperation SelectArg1 = Channels(D3DTOP_SELECTARG1, SelectArg1Portable, SelectArg1Vector128);

// The SELECTARG rows are spelled out because their read flags differ: an unread argument naming
// TEXTURE must not cause sampling, or end the cascade when no texture is bound. DOTPRODUCT3 alone
// sets the fills-alpha flag and has loops against a single colour. The rewritten forms are exact
// algebra: ADDSMOOTH of 0.5 and 0.5 gives 0.5 + (1 - 0.5) * 0.5 = 0.75, the same as 0.5 + 0.5 -
// 0.25.
constexpr TextureOperation Operations[] = {
    {D3DTOP_DISABLE,
     OperationShape::Disable,
     true,
     {},
     {false, false, false},
     false,
     false,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    {D3DTOP_SELECTARG1,
     OperationShape::Channels,
     true,
     {Arg(1), Arg(2), {}},
     {true, false, false},
     false,
     false,
     SelectArg1Portable,
     SelectArg1Vector128,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    {D3DTOP_SELECTARG2,
     OperationShape::Channels,
     true,
     {Arg(1), Arg(2), {}},
     {false, true, false},
     false,
     false,
     SelectArg2Portable,
     SelectArg2Vector128,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    Channels(D3DTOP_MODULATE, ModulatePortable, ModulateVector128, ModulateVector256),
    Channels(D3DTOP_MODULATE2X, Modulate2xPortable),
    Channels(D3DTOP_MODULATE4X, Modulate4xPortable),
    Channels(D3DTOP_ADD, AddPortable, AddVector128),
    Channels(D3DTOP_ADDSIGNED, AddSignedPortable),
    Channels(D3DTOP_ADDSIGNED2X, AddSigned2xPortable),
    Channels(D3DTOP_SUBTRACT, SubtractPortable, SubtractVector128),
    // arg1 + arg2 - arg1 * arg2 = arg1 + (1 - arg1) * arg2
    Ternary(D3DTOP_ADDSMOOTH, OperationShape::MultiplyAdd, true, Arg(1), Arg(1, 0, Inverse), Arg(2)),
    // arg1 * a + arg2 * (1 - a), a the alpha of the named source
    Ternary(D3DTOP_BLENDDIFFUSEALPHA, OperationShape::Lerp, true, Fixed(D3DTA_DIFFUSE, Alpha), Arg(1), Arg(2)),
    Ternary(D3DTOP_BLENDTEXTUREALPHA, OperationShape::Lerp, true, Fixed(D3DTA_TEXTURE, Alpha), Arg(1), Arg(2)),
    Ternary(D3DTOP_BLENDFACTORALPHA, OperationShape::Lerp, true, Fixed(D3DTA_TFACTOR, Alpha), Arg(1), Arg(2)),
    // arg1 + arg2 * (1 - texture alpha)
    Ternary(D3DTOP_BLENDTEXTUREALPHAPM, OperationShape::MultiplyAdd, true, Arg(1),
            Fixed(D3DTA_TEXTURE, Alpha | Inverse), Arg(2)),
    Ternary(D3DTOP_BLENDCURRENTALPHA, OperationShape::Lerp, true, Fixed(D3DTA_CURRENT, Alpha), Arg(1), Arg(2)),
    {D3DTOP_PREMODULATE,
     OperationShape::Channels,
     true,
     {Arg(1), Arg(2), {}},
     {true, false, false},
     true,
     false,
     SelectArg1.portable,
     SelectArg1.vector128,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    // arg1.rgb + arg1.a * arg2.rgb
    Ternary(D3DTOP_MODULATEALPHA_ADDCOLOR, OperationShape::MultiplyAdd, false, Arg(1), Arg(1, Alpha), Arg(2)),
    // arg1.rgb * arg2.rgb + arg1.a
    Ternary(D3DTOP_MODULATECOLOR_ADDALPHA, OperationShape::MultiplyAdd, false, Arg(1, Alpha), Arg(1), Arg(2)),
    // (1 - arg1.a) * arg2.rgb + arg1.rgb
    Ternary(D3DTOP_MODULATEINVALPHA_ADDCOLOR, OperationShape::MultiplyAdd, false, Arg(1), Arg(1, Alpha, Inverse),
            Arg(2)),
    // (1 - arg1.rgb) * arg2.rgb + arg1.a
    Ternary(D3DTOP_MODULATEINVCOLOR_ADDALPHA, OperationShape::MultiplyAdd, false, Arg(1, Alpha), Arg(1, 0, Inverse),
            Arg(2)),
    {D3DTOP_DOTPRODUCT3,
     OperationShape::Channels,
     true,
     {Arg(1), Arg(2), {}},
     {true, true, false},
     false,
     true,
     DotProduct3Portable,
     DotProduct3Vector128,
     nullptr,
     nullptr,
     DotProduct3WithColourPortable,
     DotProduct3WithColourVector128,
     DotProduct3WithColourVector256},
    // arg0 + arg1 * arg2
    Ternary(D3DTOP_MULTIPLYADD, OperationShape::MultiplyAdd, true, Arg(0), Arg(1), Arg(2)),
    // arg0 * arg1 + (1 - arg0) * arg2
    Ternary(D3DTOP_LERP, OperationShape::Lerp, true, Arg(0), Arg(1), Arg(2)),
};

}  // namespace

// Gives null for an operation without a row, such as D3DTOP_BUMPENVMAP. The cascade dereferences
// the result unchecked, so stage states must be validated before they reach it. The pointer refers
// to the constant table and stays valid for the whole run.
const TextureOperation* FindTextureOperation(DWORD op) {
    for (const TextureOperation& operation : Operations) {
        if (operation.op == op) return &operation;
    }
    return nullptr;
}

DWORD SupportedTextureOps() {
    DWORD caps = 0;
    // Adding a row also advertises its operation to applications, so a row should go in only once
    // its loops work.
    for (const TextureOperation& operation : Operations) caps |= TextureOpCapBit(operation.op);
    return caps;
}
