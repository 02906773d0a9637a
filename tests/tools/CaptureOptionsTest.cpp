// The capture tool's command line: defaults, every option, and the usage errors.
#include <gtest/gtest.h>

#include "tools/capture/CaptureOptions.h"

namespace {

std::optional<CaptureOptions> Parse(std::vector<std::string> arguments, std::string* pError = nullptr) {
    std::string error;
    return ParseCaptureArguments(arguments, pError != nullptr ? pError : &error);
}

TEST(CaptureOptions, OutputAloneTakesTheDefaults) {
    const std::optional<CaptureOptions> options = Parse({"out.png"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->outputPath, "out.png");
    EXPECT_EQ(options->frame, 1);
    EXPECT_EQ(options->stages, CaptureOptions{}.stages);
    EXPECT_TRUE(options->assetsFolder.empty());
    EXPECT_TRUE(options->normalMapPath.empty());
}

TEST(CaptureOptions, EveryOptionInAnyOrder) {
    const std::optional<CaptureOptions> options =
        Parse({"--stages", "1", "frame.png", "--normal-map", "normals.png", "--frame", "5400", "--assets", "/a b"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->outputPath, "frame.png");
    EXPECT_EQ(options->frame, 5400);
    EXPECT_EQ(options->stages, 1);
    EXPECT_EQ(options->assetsFolder, "/a b");
    EXPECT_EQ(options->normalMapPath, "normals.png");
}

TEST(CaptureOptions, BoundsAreAccepted) {
    const std::string largestFrame = std::to_string(LargestCaptureFrame);
    const std::string largestStages = std::to_string(LargestStageCount);
    const std::optional<CaptureOptions> options = Parse({"--frame", largestFrame, "--stages", largestStages, "o.png"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->frame, LargestCaptureFrame);
    EXPECT_EQ(options->stages, LargestStageCount);
}

TEST(CaptureOptions, UsageErrorsAreRefusedWithAReason) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--frame", "2"},
        {"a.png", "b.png"},
        {"--frame"},
        {"--frame", "0", "o.png"},
        {"--frame", "-3", "o.png"},
        {"--frame", "1x", "o.png"},
        {"--frame", " 1", "o.png"},
        {"--frame", "99999999999999999999", "o.png"},
        {"--frame", std::to_string(LargestCaptureFrame + 1), "o.png"},
        {"--stages", "0", "o.png"},
        {"--stages", std::to_string(LargestStageCount + 1), "o.png"},
        {"--assets", "", "o.png"},
        {"--normal-map", "o.png"},
        {"--verbose", "o.png"},
        {""},
    };
    for (const auto& arguments : cases) {
        std::string joined;
        for (const auto& argument : arguments) joined += "[" + argument + "]";
        SCOPED_TRACE(joined);
        std::string error;
        EXPECT_FALSE(Parse(arguments, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
