// The capture tool's frames and normal map against the committed golden pictures,
// compared pixel by pixel after decoding, with the device's fast paths and without.
// After an intended change to what the program draws, tests/golden/regenerate.sh writes
// new ones.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/softgpu/KernelSet.h"

namespace {

// What Decode hands to SamePixels. After a failure, error holds the reason, the sizes are zero and
// bytes is empty. After a success, error is empty and the rows lie packed without padding, three
// or four bytes to a pixel as hasAlpha says.
struct DecodedPicture {
    std::string error;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> bytes;
};

DecodedPicture Decode(const std::string& path) {
    // libpng needs the structure zeroed and its version set before the first call that reads with
    // it.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    DecodedPicture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        picture.error = path + ": " + image.message;
        return picture;
    }
    // The file's own format is read here, before the next line overwrites it with the wanted one.
    // Asking for plain RGB or RGBA makes libpng expand palettes and grey, so both pictures reach
    // the comparison in one layout, while a picture that gained or lost its alpha still counts as
    // different.
    picture.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = picture.hasAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // The size macro works from image.format, so it must follow the choice above. A 640 x 480
    // picture without alpha takes 640 * 480 * 3 = 921600 bytes.
    picture.bytes.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.bytes.data(), 0, nullptr)) {
        picture.error = path + ": " + image.message;
        // A failed read may have filled part of the buffer; none of it may pass for a picture.
        picture.bytes.clear();
        return picture;
    }
    picture.width = image.width;
    picture.height = image.height;
    return picture;
}

// Compares two decoded pictures; on a difference, says how many pixels differ and
// where the first one is.
testing::AssertionResult SamePixels(const DecodedPicture& expected, const DecodedPicture& actual) {
    // Errors come before the sizes: two failed decodes are both 0 x 0 without bytes and would
    // otherwise compare as equal.
    if (!expected.error.empty()) return testing::AssertionFailure() << expected.error;
    if (!actual.error.empty()) return testing::AssertionFailure() << actual.error;
    // Past this check both pictures hold the same number of bytes, so the loop below can index
    // actual within the bounds of expected.
    if (expected.width != actual.width || expected.height != actual.height || expected.hasAlpha != actual.hasAlpha) {
        return testing::AssertionFailure()
               << "expected " << expected.width << " x " << expected.height << (expected.hasAlpha ? " RGBA" : " RGB")
               << ", got " << actual.width << " x " << actual.height << (actual.hasAlpha ? " RGBA" : " RGB");
    }
    const std::size_t channels = expected.hasAlpha ? 4 : 3;
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t pixel = 0; pixel * channels < expected.bytes.size(); ++pixel) {
        for (std::size_t channel = 0; channel < channels; ++channel) {
            if (expected.bytes[pixel * channels + channel] != actual.bytes[pixel * channels + channel]) {
                // The count is still zero only at the first difference, so first keeps that
                // pixel's index and later ones only add to the count.
                if (differing++ == 0) first = pixel;
                // One differing channel settles the pixel; going on would count it up to four
                // times.
                break;
            }
        }
    }
    if (differing == 0) return testing::AssertionSuccess();
    // Gives the channels of the first differing pixel, such as "255,0,0". It is called only after
    // a difference was found, so first is a real index.
    const auto describe = [&](const DecodedPicture& picture) {
        std::string text;
        for (std::size_t channel = 0; channel < channels; ++channel) {
            if (channel != 0) text += ',';
            text += std::to_string(picture.bytes[first * channels + channel]);
        }
        return text;
    };
    // The index turns back into a place by the width: at 640 pixels a row, index 1285 is x 5, y 2.
    return testing::AssertionFailure() << differing << " pixels differ; the first at x " << first % expected.width
                                       << ", y " << first / expected.width << ": expected (" << describe(expected)
                                       << "), got (" << describe(actual) << ")";
}

// The name becomes part of the test's name and of its scratch folder, so it must differ from case
// to case. The frame and the stages go to the capture tool as they stand.
struct GoldenCase {
    const char* name;
    int frame;
    int stages;
    bool withNormalMap;
};

// GoogleTest finds this by its name and prints the case's name in messages instead of the bytes of
// the structure.
void PrintTo(const GoldenCase& golden, std::ostream* out) {
    *out << golden.name;
}

// Frame 1 with one stage gives "frame-0001-one-stage.png", and frame 1800 with eight gives
// "frame-1800.png". Kernel set and device path have no part in the name, since all their
// combinations are held against the same picture.
std::string FramePictureName(const GoldenCase& golden) {
    char name[64];
    std::snprintf(name, sizeof name, "frame-%04d%s.png", golden.frame, golden.stages == 1 ? "-one-stage" : "");
    return name;
}

// The device with its fast paths, or the general way alone (--no-fast-paths).
enum class DevicePaths { Fast, General };

// Every case under every kernel set, with the fast paths and without: the sets and the
// paths must draw the same pixels.
class GoldenFrames : public testing::TestWithParam<std::tuple<GoldenCase, KernelSetId, DevicePaths>> {
protected:
    void SetUp() override {
        const KernelSetId kernels = std::get<1>(GetParam());
        if (FindKernelSet(kernels) == nullptr) {
            // The skip returns from SetUp with folder_ still empty. GoogleTest then leaves out the
            // test's body but still runs TearDown.
            GTEST_SKIP() << "this machine cannot run the " << KernelSetName(kernels) << " kernels";
        }
        // The process number and all three parameters are in the name, so tests running side by
        // side do not write over each other's pictures.
        folder_ = std::filesystem::temp_directory_path() /
                  ("quillmere-golden-" + std::to_string(getpid()) + "-" + std::get<0>(GetParam()).name + "-" +
                   KernelSetName(kernels) + (std::get<2>(GetParam()) == DevicePaths::General ? "-general" : ""));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_;
};

TEST_P(GoldenFrames, MatchTheCommittedPictures) {
    const GoldenCase& golden = std::get<0>(GetParam());
    const std::string frame = (folder_ / "frame.png").string();
    const std::string normalMap = (folder_ / "normal-map.png").string();
    std::string command = std::string("'") + QUILLMERE_CAPTURE + "' --frame " + std::to_string(golden.frame) +
                          " --stages " + std::to_string(golden.stages) + " --kernels " +
                          KernelSetName(std::get<1>(GetParam()));
    if (std::get<2>(GetParam()) == DevicePaths::General) command += " --no-fast-paths";
    if (golden.withNormalMap) command += " --normal-map '" + normalMap + "'";
    command += " '" + frame + "'";
    // Without a zero status there may be no pictures to decode, so the test stops here and shows
    // the command that failed.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::filesystem::path goldenFolder = GOLDEN_FOLDER;
    EXPECT_TRUE(SamePixels(Decode((goldenFolder / FramePictureName(golden)).string()), Decode(frame)));
    // Only a case that asked for the map has one to decode.
    if (golden.withNormalMap) {
        EXPECT_TRUE(SamePixels(Decode((goldenFolder / "normal-map.png").string()), Decode(normalMap)));
    }
}

// Frames a quarter of the light's circle apart (1800 steps of 0.05 degrees), with the
// two-stage and the one-stage set-up; the normal map once.
INSTANTIATE_TEST_SUITE_P(
    Captures, GoldenFrames,
    testing::Combine(testing::Values(GoldenCase{"Frame1", 1, 8, true}, GoldenCase{"Frame1800", 1800, 8, false},
                                     GoldenCase{"Frame3600", 3600, 8, false}, GoldenCase{"Frame5400", 5400, 8, false},
                                     GoldenCase{"Frame1OneStage", 1, 1, false},
                                     GoldenCase{"Frame1800OneStage", 1800, 1, false},
                                     GoldenCase{"Frame3600OneStage", 3600, 1, false},
                                     GoldenCase{"Frame5400OneStage", 5400, 1, false}),
                     testing::Values(KernelSetId::Portable, KernelSetId::Vector128, KernelSetId::Vector256),
                     testing::Values(DevicePaths::Fast, DevicePaths::General)),
    [](const testing::TestParamInfo<std::tuple<GoldenCase, KernelSetId, DevicePaths>>& info) {
        std::string name = std::string(std::get<0>(info.param).name) + "_" + KernelSetName(std::get<1>(info.param));
        if (std::get<2>(info.param) == DevicePaths::General) name += "_general";
        // GoogleTest takes only letters, digits and underscores in a test's name, so a dash from a
        // kernel set's name has to go.
        for (char& c : name) {
            if (c == '-') c = '_';
        }
        return name;
    });

}  // namespace
