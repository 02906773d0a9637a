// The PNG writer: what it writes reads back through libpng as the same pixels, pictures
// of every kind and size; bad sizes and unwritable paths are refused without leaving a file.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "tools/capture/PngWriter.h"

namespace {

// Hands WritePng raw bytes, decodes the files through libpng's simplified reader and compares
// size, kind and bytes with what went in. The fixture gives each test a folder of its own, made
// before the body and removed after it; the broken pipe test writes to a pipe named through /proc
// instead. Refusals are checked by the false result and the error text. A failed decode hands back
// the defaults declared here, which match no picture the tests write.
struct DecodedPng {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = -1;
    std::vector<std::uint8_t> bytes;
};

DecodedPng ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    DecodedPng decoded;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return decoded;
    // Has to come before the next line: until then image.format describes the file, afterwards the
    // layout asked for. Alpha alone decides, so a picture without it counts as RGB.
    decoded.colourType = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
    image.format = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // The size follows from the format just set: 2 by 2 in RGB gives 12 bytes, rows packed because
    // the stride below is 0.
    decoded.bytes.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, decoded.bytes.data(), 0, nullptr)) return {};
    decoded.width = image.width;
    decoded.height = image.height;
    return decoded;
}

class PngWriterTest : public testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep tests running at the same time in separate
        // processes out of each other's folders.
        folder_ =
            std::filesystem::temp_directory_path() / ("png-writer-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string PathOf(const char* name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

TEST_F(PngWriterTest, RgbAndRgbaReadBackUnchanged) {
    const std::vector<std::uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252};
    // Alpha runs through 0, 128, 255 and 13, and the pixel with alpha 0 still carries 1, 2, 3, so
    // multiplying by alpha or clearing invisible pixels would show.
    const std::vector<std::uint8_t> rgba = {1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 255, 10, 11, 12, 13};
    std::string error;
    ASSERT_TRUE(WritePng(PathOf("rgb.png"), 2, 2, PngLayout::Rgb, rgb, &error)) << error;
    ASSERT_TRUE(WritePng(PathOf("rgba.png"), 1, 4, PngLayout::Rgba, rgba, &error)) << error;

    const DecodedPng readRgb = ReadPng(PathOf("rgb.png"));
    EXPECT_EQ(readRgb.width, 2u);
    EXPECT_EQ(readRgb.height, 2u);
    EXPECT_EQ(readRgb.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(readRgb.bytes, rgb);
    const DecodedPng readRgba = ReadPng(PathOf("rgba.png"));
    EXPECT_EQ(readRgba.width, 1u);
    EXPECT_EQ(readRgba.height, 4u);
    EXPECT_EQ(readRgba.colourType, PNG_COLOR_TYPE_RGBA);
    EXPECT_EQ(readRgba.bytes, rgba);
}

// Smooth ramps, edges and noise, so that every row filter wins somewhere, in a picture
// whose deflated data fills several chunks.
TEST_F(PngWriterTest, LargePicturesOfEveryKindReadBackUnchanged) {
    for (const PngLayout layout : {PngLayout::Rgb, PngLayout::Rgba}) {
        const int channels = layout == PngLayout::Rgb ? 3 : 4;
        constexpr int Side = 640;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Side) * Side * channels);
        // The fixed seed repeats the same noise in each run; the top byte is taken because the low
        // bits of such a generator have short periods.
        std::uint32_t state = 2024;
        for (int row = 0; row < Side; ++row) {
            for (int column = 0; column < Side; ++column) {
                for (int channel = 0; channel < channels; ++channel) {
                    state = state * 1664525u + 1013904223u;
                    const std::uint8_t noise = static_cast<std::uint8_t>(state >> 24);
                    // Four bands of 160 rows. In band 2 the stripes are seven pixels wide: columns
                    // 0 to 6 hold 0, columns 7 to 13 hold 255. Ramp values past 255 wrap in the
                    // cast.
                    const int band = row / 160;
                    const std::uint8_t value = band == 0   ? static_cast<std::uint8_t>(column + channel)
                                               : band == 1 ? static_cast<std::uint8_t>(row * 3 + column)
                                               : band == 2 ? static_cast<std::uint8_t>((column / 7) % 2 ? 255 : 0)
                                                           : noise;
                    bytes[(static_cast<std::size_t>(row) * Side + column) * channels + channel] = value;
                }
            }
        }
        std::string error;
        ASSERT_TRUE(WritePng(PathOf("large.png"), Side, Side, layout, bytes, &error)) << error;
        const DecodedPng read = ReadPng(PathOf("large.png"));
        EXPECT_EQ(read.width, static_cast<png_uint_32>(Side));
        EXPECT_EQ(read.height, static_cast<png_uint_32>(Side));
        EXPECT_EQ(read.colourType, layout == PngLayout::Rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA);
        EXPECT_TRUE(read.bytes == bytes);
    }
}

TEST_F(PngWriterTest, SizesThatDisagreeWithThePixelsAreRefused) {
    // The first two are short of bytes: 11 where RGB needs 12, and 12 where RGBA needs 16. An
    // empty or negative side fails even with no bytes given. The last has exactly its 20000 * 3 =
    // 60000 bytes, so there the size itself is refused.
    const struct {
        int width;
        int height;
        PngLayout layout;
        std::size_t bytes;
    } cases[] = {{2, 2, PngLayout::Rgb, 11},
                 {2, 2, PngLayout::Rgba, 12},
                 {0, 2, PngLayout::Rgb, 0},
                 {2, -1, PngLayout::Rgb, 0},
                 {20000, 1, PngLayout::Rgb, 60000}};
    for (const auto& sample : cases) {
        SCOPED_TRACE(testing::Message() << sample.width << " x " << sample.height << ", " << sample.bytes);
        std::string error;
        EXPECT_FALSE(WritePng(PathOf("bad.png"), sample.width, sample.height, sample.layout,
                              std::vector<std::uint8_t>(sample.bytes), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(std::filesystem::exists(PathOf("bad.png")));
    }
}

TEST_F(PngWriterTest, AFolderThatDoesNotExistIsReported) {
    std::string error;
    // Three bytes fit a 1 by 1 RGB picture, which leaves the missing folder as the reason to fail.
    EXPECT_FALSE(WritePng(PathOf("missing/out.png"), 1, 1, PngLayout::Rgb, {1, 2, 3}, &error));
    EXPECT_NE(error.find("missing/out.png"), std::string::npos);
}

// A pipe whose reader has gone: every write to it fails. Opened by name, as the writer
// opens its files; a broken pipe is an error code, not a signal, while the test runs.
class BrokenPipe {
public:
    BrokenPipe() {
        // Comes before any write to the pipe, since SIGPIPE's default action would end the whole
        // test process.
        previousHandler_ = std::signal(SIGPIPE, SIG_IGN);
        if (pipe(ends_) == 0) close(ends_[0]);
    }
    ~BrokenPipe() {
        close(ends_[1]);
        std::signal(SIGPIPE, previousHandler_);
    }
    // Linux names each open descriptor here, so the write end must stay open while the path is in
    // use.
    std::string Path() const { return "/proc/self/fd/" + std::to_string(ends_[1]); }

private:
    int ends_[2] = {-1, -1};
    void (*previousHandler_)(int) = SIG_DFL;
};

TEST_F(PngWriterTest, AFailedWriteGivesOneLineWithTheReasonAndPrintsNothing) {
    // A picture that fits in the file's buffer fails when the file is closed; a large one
    // of noise, which does not compress, while libpng writes it.
    for (const int side : {1, 512}) {
        SCOPED_TRACE(side);
        std::vector<std::uint8_t> noise(static_cast<std::size_t>(side) * side * 3);
        std::uint32_t state = 12345;
        for (std::uint8_t& byte : noise) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<std::uint8_t>(state >> 24);
        }
        const BrokenPipe broken;
        std::string error;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(WritePng(broken.Path(), side, side, PngLayout::Rgb, noise, &error));
        // libpng's default handlers print to stderr; an empty capture shows that the reason came
        // back through error alone. This call also ends the capture begun above.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(error, broken.Path() + ": the file could not be written (its reader has gone)");
    }
}

}  // namespace
