// BMP decoding: every accepted variant to its texels and file format, every refused
// input to its code and cause.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "gfx/ResultCodes.h"
#include "platform/imaging/BitmapDecoder.h"
#include "tests/platform/imaging/BitmapBuilder.h"

namespace {

// Two tables drive two parameterised tests of DecodeBitmap. The first holds layouts, which
// BuildBitmap turns into file bytes inside the test, with the size, texels and format they must
// decode to. The second holds finished file bytes, since some of them are cut or altered after
// building, with the cause text expected. The accepted cases check what is written to the image
// and the facts; the refused ones check that both keep their earlier values.
constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t Red = 0xFF0000;
constexpr std::uint32_t Green = 0x00FF00;
constexpr std::uint32_t Blue = 0x0000FF;
constexpr std::uint32_t Grey = 0x808080;
// The order matters, as pixel data refers to these by index: 0 is black, 1 red, 2 green and 3
// blue. With this palette, index 4 is the first one outside.
const std::vector<std::uint32_t> FourColours = {Black, Red, Green, Blue};

// Decoded texels are 0xAARRGGBB. Files without an alpha mask must come out with alpha 255, so
// Opaque(0x102030) is 0xFF102030.
constexpr std::uint32_t Opaque(std::uint32_t rgb) {
    return 0xFF000000u | rgb;
}

struct DecodeCase {
    const char* name;
    BitmapLayout layout;
    // The size expected after decoding. The height is positive even where the layout has a
    // negative one to mark a top-down file.
    UINT width;
    UINT height;
    // Top row first.
    std::vector<std::uint32_t> texels;
    // The format of the file, not of the decoded texels. Indexed files report D3DFMT_P8 at 1, 2, 4
    // and 8 bits alike, and masks that match no known format give D3DFMT_UNKNOWN although the
    // texels still decode.
    D3DFORMAT format;
};

// The 12-byte header's palette always has an entry for every index.
std::vector<std::uint32_t> CorePalette() {
    std::vector<std::uint32_t> palette = FourColours;
    // BuildBitmap writes no colour count into a 12-byte header, so such a file cannot declare a
    // shorter palette. At 8 bits that takes 256 entries, and grey fills those after the first
    // four.
    palette.resize(256, Grey);
    return palette;
}

// Pixel rows are listed in file order, which is bottom row first unless the height is negative,
// while the expected texels start at the top. EightBitFewColours stores {3, 2} and then {1, 0}, so
// its top row is red, black and its bottom row blue, green. EightBitTopDown has the same bytes
// with height -2 and gives blue, green first. Below 8 bits the leftmost pixel sits in the highest
// bits: 0xE0 at two bits starts with 3 and 2, blue and green.
std::vector<DecodeCase> DecodeCases() {
    // Narrow colour fields widen to the full range, so 0x7FFF in five-bit fields becomes white,
    // 0xFFFFFF. Alpha is taken from the file where a mask names it: with mask 0x8000, the texel
    // 0xFC00 gives 0xFFFF0000 and 0x001F gives 0x000000FF. In the run-length streams a pair is a
    // count and an index; a count of 0 starts a code, where 0 ends the row, 1 ends the bitmap, 2
    // moves by the next two bytes, and 3 or more is the number of literal indices that follow.
    return {
        {"OneBitBottomUp",
         {.bitCount = 1, .palette = {0x102030, 0xA0B0C0}, .pixels = PaddedRows({{0x80}, {0x40}})},
         2,
         2,
         {Opaque(0x102030), Opaque(0xA0B0C0), Opaque(0xA0B0C0), Opaque(0x102030)},
         D3DFMT_P8},
        {"TwoBit",
         {.bitCount = 2, .palette = FourColours, .pixels = PaddedRows({{0xE0}, {0x10}})},
         2,
         2,
         {Opaque(Black), Opaque(Red), Opaque(Blue), Opaque(Green)},
         D3DFMT_P8},
        {"FourBitOddWidth",
         {.width = 3,
          .bitCount = 4,
          .coloursUsed = 4,
          .palette = FourColours,
          .pixels = PaddedRows({{0x01, 0x20}, {0x12, 0x30}})},
         3,
         2,
         {Opaque(Red), Opaque(Green), Opaque(Blue), Opaque(Black), Opaque(Red), Opaque(Green)},
         D3DFMT_P8},
        {"EightBitFewColours",
         {.coloursUsed = 4, .palette = FourColours, .pixels = PaddedRows({{3, 2}, {1, 0}})},
         2,
         2,
         {Opaque(Red), Opaque(Black), Opaque(Blue), Opaque(Green)},
         D3DFMT_P8},
        {"EightBitTopDown",
         {.height = -2, .coloursUsed = 4, .palette = FourColours, .pixels = PaddedRows({{3, 2}, {1, 0}})},
         2,
         2,
         {Opaque(Blue), Opaque(Green), Opaque(Red), Opaque(Black)},
         D3DFMT_P8},
        {"CoreHeaderEightBit",
         {.headerBytes = 12, .palette = CorePalette(), .pixels = PaddedRows({{0, 1}, {2, 3}})},
         2,
         2,
         {Opaque(Green), Opaque(Blue), Opaque(Black), Opaque(Red)},
         D3DFMT_P8},
        // Bottom row: two runs; top row: four literal indices; then the end.
        {"RunLengthEight",
         {.width = 4,
          .compression = 1,
          .coloursUsed = 4,
          .palette = FourColours,
          .pixels = {2, 1, 2, 2, 0, 0, 0, 4, 3, 0, 1, 2, 0, 0, 0, 1}},
         4,
         2,
         {Opaque(Blue), Opaque(Black), Opaque(Red), Opaque(Green), Opaque(Red), Opaque(Red), Opaque(Green),
          Opaque(Green)},
         D3DFMT_P8},
        // A move to the top row's second texel, a run of two there; the rest stays index 0.
        {"RunLengthEightWithMove",
         {.width = 4, .compression = 1, .coloursUsed = 4, .palette = FourColours, .pixels = {0, 2, 1, 1, 2, 3, 0, 1}},
         4,
         2,
         {Opaque(Black), Opaque(Blue), Opaque(Blue), Opaque(Black), Opaque(Black), Opaque(Black), Opaque(Black),
          Opaque(Black)},
         D3DFMT_P8},
        // Bottom row: one run alternating two nibbles; top row: three literal nibbles and
        // a run of one.
        {"RunLengthFour",
         {.width = 4,
          .bitCount = 4,
          .compression = 2,
          .coloursUsed = 4,
          .palette = FourColours,
          .pixels = {4, 0x12, 0, 0, 0, 3, 0x30, 0x10, 1, 0x20, 0, 1}},
         4,
         2,
         {Opaque(Blue), Opaque(Black), Opaque(Red), Opaque(Green), Opaque(Red), Opaque(Green), Opaque(Red),
          Opaque(Green)},
         D3DFMT_P8},
        // Literals of an odd number of bytes are padded to an even number: three indices
        // and a zero byte on each row, then a run of one. Read without the padding, the
        // zero and the run's count would make the end-of-bitmap code.
        {"RunLengthEightOddLiterals",
         {.width = 4, .compression = 1, .coloursUsed = 4, .palette = FourColours, .pixels = {0, 3, 1, 2, 3, 0, 1,
                                                                                             2, 0, 0, 0, 3, 3, 2,
                                                                                             1, 0, 1, 3, 0, 1}},
         4,
         2,
         {Opaque(Blue), Opaque(Green), Opaque(Red), Opaque(Blue), Opaque(Red), Opaque(Green), Opaque(Blue),
          Opaque(Green)},
         D3DFMT_P8},
        // Five literal nibbles fill three bytes, padded with a zero byte to four; then a
        // run of one.
        {"RunLengthFourOddLiteral",
         {.width = 6,
          .height = 1,
          .bitCount = 4,
          .compression = 2,
          .coloursUsed = 4,
          .palette = FourColours,
          .pixels = {0, 5, 0x12, 0x31, 0x20, 0, 1, 0x30, 0, 1}},
         6,
         1,
         {Opaque(Red), Opaque(Green), Opaque(Blue), Opaque(Red), Opaque(Green), Opaque(Blue)},
         D3DFMT_P8},
        {"SixteenBitFiveFiveFive",
         {.bitCount = 16, .pixels = PaddedRows({{0x1F, 0x00, 0xFF, 0x7F}, {0x00, 0x7C, 0xE0, 0x03}})},
         2,
         2,
         {Opaque(Red), Opaque(Green), Opaque(Blue), Opaque(0xFFFFFF)},
         D3DFMT_X1R5G5B5},
        {"SixteenBitFiveSixFive",
         {.bitCount = 16,
          .compression = 3,
          .masks = {0xF800, 0x07E0, 0x001F},
          .pixels = PaddedRows({{0x1F, 0x00, 0x00, 0x00}, {0x00, 0xF8, 0xE0, 0x07}})},
         2,
         2,
         {Opaque(Red), Opaque(Green), Opaque(Blue), Opaque(Black)},
         D3DFMT_R5G6B5},
        {"SixteenBitWithAlphaBit",
         {.headerBytes = 56,
          .width = 2,
          .height = 1,
          .bitCount = 16,
          .compression = 3,
          .masks = {0x7C00, 0x03E0, 0x001F, 0x8000},
          .pixels = PaddedRows({{0x00, 0xFC, 0x1F, 0x00}})},
         2,
         1,
         {0xFFFF0000u, 0x000000FFu},
         D3DFMT_A1R5G5B5},
        {"TwentyFourBit",
         {.bitCount = 24,
          .pixels = PaddedRows({{0x30, 0x20, 0x10, 0x60, 0x50, 0x40}, {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00}})},
         2,
         2,
         {Opaque(Blue), Opaque(Green), Opaque(0x102030), Opaque(0x405060)},
         D3DFMT_R8G8B8},
        {"CoreHeaderTwentyFourBit",
         {.headerBytes = 12, .width = 1, .height = 1, .bitCount = 24, .pixels = PaddedRows({{0x01, 0x02, 0x03}})},
         1,
         1,
         {Opaque(0x030201)},
         D3DFMT_R8G8B8},
        // The fourth byte of a plain 32-bit texel is reserved, so it never becomes alpha.
        {"ThirtyTwoBitPlain",
         {.width = 2, .height = 1, .bitCount = 32, .pixels = {0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x7F}},
         2,
         1,
         {Opaque(0x302010), Opaque(0x605040)},
         D3DFMT_X8R8G8B8},
        {"ThirtyTwoBitFifthVersionHeader",
         {.headerBytes = 124, .width = 1, .height = -1, .bitCount = 32, .pixels = {0x01, 0x02, 0x03, 0x04}},
         1,
         1,
         {Opaque(0x030201)},
         D3DFMT_X8R8G8B8},
        {"ThirtyTwoBitWithAlphaMask",
         {.headerBytes = 56,
          .width = 2,
          .height = 1,
          .bitCount = 32,
          .compression = 3,
          .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
          .pixels = {0x10, 0x20, 0x30, 0x80, 0x40, 0x50, 0x60, 0x00}},
         2,
         1,
         {0x80302010u, 0x00605040u},
         D3DFMT_A8R8G8B8},
        {"ThirtyTwoBitFieldsNoAlpha",
         {.width = 1,
          .height = 1,
          .bitCount = 32,
          .compression = 3,
          .masks = {0xFF, 0xFF00, 0xFF0000},
          .pixels = {0x10, 0x20, 0x30, 0x00}},
         1,
         1,
         {Opaque(0x102030)},
         D3DFMT_UNKNOWN},
    };
}

class DecodesVariant : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodesVariant, ToItsTexels) {
    const DecodeCase& c = GetParam();
    const Bytes file = BuildBitmap(c.layout);
    Image image;
    BitmapFacts facts;
    // The cause argument is left out here, so decoding must work without it. A failure stops the
    // test, as comparing an undecoded image would only add noise.
    ASSERT_EQ(DecodeBitmap(file.data(), file.size(), image, facts), D3D_OK);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // Comparing whole vectors also checks the count, so rows must be packed without padding: a 3 x
    // 2 image has exactly six texels.
    EXPECT_EQ(image.texels, c.texels);
    EXPECT_EQ(facts.width, c.width);
    EXPECT_EQ(facts.height, c.height);
    EXPECT_EQ(facts.format, c.format);
}

// The case name becomes part of the test name, so names must be unique within the table and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Bitmap, DecodesVariant, testing::ValuesIn(DecodeCases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// A sound 2 x 2, 8-bit file with four colours, for the refused cases to spoil.
BitmapLayout SoundEightBit() {
    // The file is 78 bytes: 14 of file header, 40 of info header, 16 of palette and two padded
    // rows of 4. The cut sizes and offsets in the refused cases rely on this arrangement.
    return {.coloursUsed = 4, .palette = FourColours, .pixels = PaddedRows({{0, 1}, {2, 3}})};
}

// The image is 4 x 2 at 8 bits with four colours, so the stream alone decides whether the file is
// sound. A stream of {0, 1} ends the bitmap at once and is the shortest complete one.
BitmapLayout SoundRunLength(Bytes stream) {
    return {.width = 4, .compression = 1, .coloursUsed = 4, .palette = FourColours, .pixels = std::move(stream)};
}

// Takes the layout by value, so a change stays within one case. It is made before building, so
// BuildBitmap works out the pixel offset and file size from the changed layout.
BitmapLayout With(BitmapLayout layout, auto change) {
    change(layout);
    return layout;
}

// Cuts a finished file, so its headers still declare the full size. The size must be below the
// file's own, because resize would otherwise add zero bytes.
Bytes Truncated(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

struct RefusedCase {
    const char* name;
    // Compared as exact text, so rewording a message in the decoder means changing it here too.
    const char* cause;
    Bytes file;
};

std::vector<RefusedCase> RefusedCases() {
    const Bytes sound = BuildBitmap(SoundEightBit());
    Bytes wrongSignature = sound;
    wrongSignature[1] = 'A';
    // Starts from a new sound layout on each call, so a case differs from an accepted file just by
    // its own change.
    const auto layout = [](auto change) { return BuildBitmap(With(SoundEightBit(), change)); };
    // The cuts fall inside the part they name: 10 bytes end in the file header, 30 in the info
    // header, 60 in the second mask and 64 in the palette, which runs from 54 to 70. An offset of
    // 62 points into that palette. Taking one byte off the end removes just row padding, which is
    // still required. INT_MIN has no positive counterpart in an int, so the height limit must hold
    // without negating it there.
    return {
        {"Empty", "not a BMP picture", {}},
        {"TruncatedFileHeader", "truncated", Truncated(sound, 10)},
        {"WrongSignature", "not a BMP picture", wrongSignature},
        {"TruncatedInfoHeader", "truncated", Truncated(sound, 30)},
        {"UnknownHeaderSize", "unsupported BMP header", layout([](BitmapLayout& s) { s.headerBytes = 20; })},
        {"ZeroWidth", "damaged BMP header", layout([](BitmapLayout& s) { s.width = 0; })},
        {"NegativeWidth", "damaged BMP header", layout([](BitmapLayout& s) { s.width = -2; })},
        {"ZeroHeight", "damaged BMP header", layout([](BitmapLayout& s) { s.height = 0; })},
        {"MostNegativeHeight", "image larger than 16384 × 16384", layout([](BitmapLayout& s) { s.height = INT_MIN; })},
        {"WidthAboveLimit", "image larger than 16384 × 16384", layout([](BitmapLayout& s) { s.width = 16385; })},
        {"TopDownHeightAboveLimit", "image larger than 16384 × 16384",
         layout([](BitmapLayout& s) { s.height = -16385; })},
        {"DecodedSizeAboveLimit", "image larger than 256 MiB of texels",
         layout([](BitmapLayout& s) { s.width = s.height = 16384; })},
        {"RunLengthDecodedSizeAboveLimit", "image larger than 256 MiB of texels",
         BuildBitmap(With(SoundRunLength({0, 1}),
                          [](BitmapLayout& s) {
                              // Both sides are within 16384, but 16384 x 4097 texels of four bytes
                              // make 268,500,992 bytes, one row more than 256 MiB. The stream is
                              // two bytes long, so the limit has to be applied to the header's
                              // dimensions and not to the file's length.
                              s.width = 16384;
                              s.height = 4097;
                          }))},
        {"TwoPlanes", "damaged BMP header", layout([](BitmapLayout& s) { s.planes = 2; })},
        {"ZeroBitsPerPixel", "unsupported BMP pixel format", layout([](BitmapLayout& s) { s.bitCount = 0; })},
        {"ThreeBitsPerPixel", "unsupported BMP pixel format", layout([](BitmapLayout& s) { s.bitCount = 3; })},
        {"SixtyFourBitsPerPixel", "unsupported BMP pixel format", layout([](BitmapLayout& s) { s.bitCount = 64; })},
        {"EmbeddedJpeg", "unsupported BMP pixel format", layout([](BitmapLayout& s) { s.compression = 4; })},
        {"EmbeddedPng", "unsupported BMP pixel format", layout([](BitmapLayout& s) { s.compression = 5; })},
        {"AlphaBitFieldsCode", "unsupported BMP pixel format", layout([](BitmapLayout& s) { s.compression = 6; })},
        {"RunLengthEightAtTwentyFourBits", "unsupported BMP pixel format",
         BuildBitmap(With(SoundRunLength({0, 1}), [](BitmapLayout& s) { s.bitCount = 24; }))},
        {"RunLengthFourAtEightBits", "unsupported BMP pixel format",
         BuildBitmap(With(SoundRunLength({0, 1}), [](BitmapLayout& s) { s.compression = 2; }))},
        {"RunLengthTopDown", "damaged BMP header",
         BuildBitmap(With(SoundRunLength({0, 1}), [](BitmapLayout& s) { s.height = -2; }))},
        {"BitFieldsAtTwentyFourBits", "unsupported BMP pixel format",
         BuildBitmap({.bitCount = 24, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}, .pixels = Bytes(16)})},
        {"BitFieldsInSecondOs2Header", "unsupported BMP pixel format",
         BuildBitmap({.headerBytes = 64,
                      .bitCount = 16,
                      .compression = 3,
                      .masks = {0xF800, 0x07E0, 0x001F},
                      .pixels = Bytes(8)})},
        {"ZeroMask", "unsupported BMP pixel format",
         BuildBitmap({.bitCount = 16, .compression = 3, .masks = {0xF800, 0, 0x001F}, .pixels = Bytes(8)})},
        {"OverlappingMasks", "unsupported BMP pixel format",
         BuildBitmap({.bitCount = 16, .compression = 3, .masks = {0xF800, 0x0FE0, 0x001F}, .pixels = Bytes(8)})},
        {"BrokenMask", "unsupported BMP pixel format",
         BuildBitmap({.bitCount = 16, .compression = 3, .masks = {0xF400, 0x07E0, 0x001F}, .pixels = Bytes(8)})},
        {"MaskBeyondSixteenBits", "unsupported BMP pixel format",
         BuildBitmap({.bitCount = 16, .compression = 3, .masks = {0xF8000, 0x07E0, 0x001F}, .pixels = Bytes(8)})},
        {"MissingMasks", "truncated",
         Truncated(BuildBitmap({.bitCount = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}}), 60)},
        {"MoreColoursThanIndices", "damaged BMP header", layout([](BitmapLayout& s) {
             s.bitCount = 1;
             // One bit gives two indices, 0 and 1, so a third colour is one too many. The pixels
             // use valid indices, which leaves the count as the cause.
             s.coloursUsed = 3;
             s.palette = {Black, Red, Green};
             s.pixels = PaddedRows({{0x40}, {0x80}});
         })},
        {"TruncatedPalette", "truncated", Truncated(sound, 14 + 40 + 10)},
        {"PixelsBeforePalette", "damaged BMP header", layout([](BitmapLayout& s) { s.pixelOffset = 14 + 40 + 8; })},
        {"PixelsBeyondFile", "pixel data offset past the end of the file",
         layout([](BitmapLayout& s) { s.pixelOffset = 0xFFFFFFFF; })},
        {"TruncatedPixels", "truncated", Truncated(sound, sound.size() - 1)},
        {"EightBitIndexOutsidePalette", "damaged pixel data", layout([](BitmapLayout& s) {
             // Index 4 is the first past the four colours. It stands in the second stored row, so
             // a sound row comes before the failure.
             s.pixels = PaddedRows({{0, 1}, {4, 3}});
         })},
        {"OneBitIndexOutsidePalette", "damaged pixel data", layout([](BitmapLayout& s) {
             s.bitCount = 1;
             s.coloursUsed = 1;
             s.palette = {Grey};
             // The top row's 0x40 holds the bits 0 and 1, and index 1 is already outside a palette
             // of one colour.
             s.pixels = PaddedRows({{0x00}, {0x40}});
         })},
        {"FourBitIndexOutsidePalette", "damaged pixel data", layout([](BitmapLayout& s) {
             s.bitCount = 4;
             // In 0x25 the high nibble 2 is valid and the low nibble 5 is not, so both halves of a
             // byte need checking.
             s.pixels = PaddedRows({{0x01}, {0x25}});
         })},
        {"RunIndexOutsidePalette", "damaged pixel data", BuildBitmap(SoundRunLength({2, 4, 0, 1}))},
        {"LiteralIndexOutsidePalette", "damaged pixel data", BuildBitmap(SoundRunLength({0, 3, 1, 2, 9, 0, 0, 1}))},
        {"FourBitRunLowNibbleOutsidePalette", "damaged pixel data",
         BuildBitmap(With(SoundRunLength({2, 0x19, 0, 1}),
                          [](BitmapLayout& s) {
                              // The run 2, 0x19 alternates the nibbles 1 and 9. A count of two is
                              // needed for the low one to be drawn, and 9 is outside the four
                              // colours.
                              s.bitCount = 4;
                              s.compression = 2;
                          }))},
        {"RunPastRowEnd", "damaged pixel data", BuildBitmap(SoundRunLength({5, 1, 0, 1}))},
        {"LiteralPastRowEnd", "damaged pixel data", BuildBitmap(SoundRunLength({3, 1, 0, 3, 1, 2, 3, 0, 0, 1}))},
        {"RowsPastTop", "damaged pixel data", BuildBitmap(SoundRunLength({0, 0, 0, 0, 0, 0, 1, 1, 0, 1}))},
        {"MovePastImage", "damaged pixel data", BuildBitmap(SoundRunLength({0, 2, 5, 0, 0, 1}))},
        {"MoveAboveImage", "damaged pixel data", BuildBitmap(SoundRunLength({0, 2, 0, 3, 0, 1}))},
        {"RunLengthWithoutEnd", "truncated", BuildBitmap(SoundRunLength({2, 1, 0, 0, 2, 2}))},
        {"RunLengthCutInRun", "truncated", BuildBitmap(SoundRunLength({2}))},
        {"TruncatedLiteral", "truncated", BuildBitmap(SoundRunLength({0, 4, 1, 2}))},
        {"TruncatedMove", "truncated", BuildBitmap(SoundRunLength({0, 2, 1}))},
        {"EmptyRunLengthStream", "truncated", BuildBitmap(SoundRunLength({}))},
    };
}

class RefusesInput : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusesInput, AsInvalidDataWithItsCauseAndKeepsTheImage) {
    // The first case is an empty vector, whose data pointer may be null, so the size has to be
    // checked before a byte is read.
    const Bytes& file = GetParam().file;
    Image image;
    image.width = 1;
    image.height = 1;
    // The image and the facts start with recognisable values, so a write made before the refusal
    // would show.
    image.texels = {0x12345678u};
    BitmapFacts facts{7, 9, D3DFMT_R5G6B5};
    std::string cause;
    // The code is the same for the whole table, so the cause text is what tells one refusal from
    // another. The check does not stop the test, and a wrong code is therefore reported together
    // with the cause.
    EXPECT_EQ(DecodeBitmap(file.data(), file.size(), image, facts, &cause), D3DXERR_INVALIDDATA);
    EXPECT_EQ(cause, GetParam().cause);
    // This must hold even when the fault comes late, as with a bad index in the last row or a
    // stream without its end code. The decoder therefore cannot fill the caller's image as it
    // goes.
    EXPECT_EQ(image.texels, std::vector<std::uint32_t>{0x12345678u});
    EXPECT_EQ(facts.width, 7u);
    EXPECT_EQ(facts.format, D3DFMT_R5G6B5);
}

INSTANTIATE_TEST_SUITE_P(Bitmap, RefusesInput, testing::ValuesIn(RefusedCases()),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
