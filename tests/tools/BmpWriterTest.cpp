// The BMP encoder: header fields, bottom-up rows, row padding, palette, refused sizes;
// the comparison of a file with the bytes it should hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/imagegen/BmpWriter.h"

namespace {

// Encodes small pictures in memory and compares the bytes with values worked out by hand, reading
// header fields back through two little-endian helpers. The helpers do not check their offsets, so
// each test asserts the size of the result before it reads a field. The later tests turn to files:
// a write that must fail with a message, and a comparison of files on disk with expected bytes.
std::uint32_t ReadUint32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // The bytes become int before they are shifted. Only the last needs the cast, as 0x80 or more
    // shifted by 24 does not fit in a signed int.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::uint16_t ReadUint16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // The sum is an int, so it is narrowed back explicitly: bytes 8 and 0 give 8.
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

TEST(BmpWriter, GreyPictureHasPaletteAndPaddedBottomUpRows) {
    // Three pixels a row pad to four bytes; the bottom row is stored first.
    const GreyPicture picture{3, 2, {10, 20, 30, 40, 50, 60}};
    const std::vector<std::uint8_t> bytes = EncodeGreyBmp(picture);

    // The file header, the information header and 256 palette entries of four bytes, 1078 in all.
    const std::uint32_t pixelOffset = 14 + 40 + 256 * 4;
    // Two rows of four bytes follow the palette. A wrong size ends the test here, before the reads
    // below could pass the end.
    ASSERT_EQ(bytes.size(), pixelOffset + 8);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(ReadUint32(bytes, 2), bytes.size());
    EXPECT_EQ(ReadUint32(bytes, 10), pixelOffset);
    EXPECT_EQ(ReadUint32(bytes, 14), 40u);
    EXPECT_EQ(ReadUint32(bytes, 18), 3u);
    EXPECT_EQ(ReadUint32(bytes, 22), 2u);
    EXPECT_EQ(ReadUint16(bytes, 28), 8u);
    EXPECT_EQ(ReadUint32(bytes, 30), 0u);
    EXPECT_EQ(ReadUint32(bytes, 46), 256u);
    // Palette entry 200 is grey 200 in blue, green, red order.
    const std::size_t entry = 14 + 40 + 200 * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + entry, bytes.begin() + entry + 4),
              (std::vector<std::uint8_t>{200, 200, 200, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + pixelOffset, bytes.end()),
              (std::vector<std::uint8_t>{40, 50, 60, 0, 10, 20, 30, 0}));
}

TEST(BmpWriter, ColourPictureStoresBlueGreenRedPadded) {
    const ColourPicture picture{1, 2, {{1, 2, 3}, {4, 5, 6}}};
    const std::vector<std::uint8_t> bytes = EncodeColourBmp(picture);

    // One pixel takes three bytes and pads to four, so two rows take 8 and the file 62.
    ASSERT_EQ(bytes.size(), 14u + 40u + 8u);
    EXPECT_EQ(ReadUint32(bytes, 10), 54u);
    EXPECT_EQ(ReadUint16(bytes, 28), 24u);
    EXPECT_EQ(ReadUint32(bytes, 46), 0u);
    // The lower pixel, {4, 5, 6}, comes first and with its channels reversed.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 54, bytes.end()),
              (std::vector<std::uint8_t>{6, 5, 4, 0, 3, 2, 1, 0}));
}

TEST(BmpWriter, RefusesPicturesWhoseSizeDisagreesWithTheirPixels) {
    const struct {
        int width;
        int height;
        // Set apart from width and height so that the two can disagree. In {-2, -2, 4} the product
        // matches the count, so the signs alone must cause the refusal; in {20000, 1, 20000}
        // everything agrees and the width itself is too large.
        std::size_t pixels;
    } cases[] = {{0, 1, 0}, {1, 0, 0}, {-2, -2, 4}, {2, 2, 3}, {2, 2, 5}, {20000, 1, 20000}};
    for (const auto& sample : cases) {
        SCOPED_TRACE(testing::Message() << sample.width << " x " << sample.height << ", " << sample.pixels);
        // An empty result is how the encoder refuses.
        EXPECT_TRUE(EncodeGreyBmp({sample.width, sample.height, std::vector<std::uint8_t>(sample.pixels)}).empty());
        EXPECT_TRUE(EncodeColourBmp({sample.width, sample.height, std::vector<RgbPixel>(sample.pixels)}).empty());
    }
}

TEST(BmpWriter, WriteFileBytesReportsAFolderThatDoesNotExist) {
    std::string error;
    EXPECT_FALSE(WriteFileBytes("/nonexistent-folder/picture.bmp", {1, 2, 3}, &error));
    EXPECT_NE(error.find("/nonexistent-folder/picture.bmp"), std::string::npos);
}

// A file holds the bytes only when it has exactly them: one byte more, one fewer or one
// other is a file to write again, and so is one that cannot be read.
TEST(BmpWriter, FileHoldsBytesOnlyWhenTheyAreExactlyItsOwn) {
    // The process number keeps test programs running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bmp-writer-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<std::uint8_t> expected = {'B', 'M', 0, 255, 7};
    const struct {
        const char* name;
        std::vector<std::uint8_t> held;
        bool holds;
    } cases[] = {{"the same bytes", expected, true},
                 {"one byte more", {'B', 'M', 0, 255, 7, 0}, false},
                 {"one byte fewer", {'B', 'M', 0, 255}, false},
                 {"one byte other", {'B', 'M', 0, 254, 7}, false},
                 {"empty", {}, false}};
    std::string error;
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.name);
        const std::string path = (folder / "picture.bmp").string();
        // Each case replaces the file the one before it left at the same path.
        ASSERT_TRUE(WriteFileBytes(path, sample.held, &error)) << error;
        EXPECT_EQ(FileHoldsBytes(path, expected), sample.holds);
    }
    EXPECT_FALSE(FileHoldsBytes((folder / "absent.bmp").string(), expected));
    // A folder exists but has no bytes to read, so it must give false as an absent file does.
    EXPECT_FALSE(FileHoldsBytes(folder.string(), expected));
    std::filesystem::remove_all(folder);
}

}  // namespace
