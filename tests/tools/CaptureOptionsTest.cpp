// The capture tool's command line: defaults, every option, and the usage errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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
    EXPECT_TRUE(options->fastPaths);
}

TEST(CaptureOptions, EveryOptionInAnyOrder) {
    const std::optional<CaptureOptions> options = Parse({"--stages", "1", "frame.png", "--normal-map", "normals.png",
                                                         "--no-fast-paths", "--frame", "5400", "--assets", "/a b"});
    ASSERT_TRUE(options);
    EXPECT_FALSE(options->fastPaths);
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
        {"--no-fast-paths=1", "o.png"},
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

TEST(CaptureOptions, HelpAnywhereAsksForHelpAlone) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--help"}, {"--frame", "3", "--help"}, {"--help", "a.png", "b.png"}, {"o.png", "--help", "--verbose"}}) {
        SCOPED_TRACE(arguments.size());
        std::string error;
        const std::optional<CaptureOptions> options = Parse(arguments, &error);
        ASSERT_TRUE(options) << error;
        EXPECT_TRUE(options->helpWanted);
        EXPECT_TRUE(options->outputPath.empty());
    }
    EXPECT_FALSE(Parse({"o.png"})->helpWanted);
}

// A folder of the test's own holding frame.png, a hard link and a symbolic link to it,
// another picture, and a link to new.png, which does not exist.
class SameFileTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("capture-options-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_ / "sub");
        std::ofstream(folder_ / "frame.png") << "frame";
        std::ofstream(folder_ / "other.png") << "other";
        std::filesystem::create_hard_link(folder_ / "frame.png", folder_ / "hard.png");
        std::filesystem::create_symlink(folder_ / "frame.png", folder_ / "soft.png");
        std::filesystem::create_symlink("new.png", folder_ / "soft-new.png");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string In(const std::string& name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

TEST_F(SameFileTest, ANormalMapNamingTheFramesFileByAnyPathIsAUsageError) {
    const std::string relativeNew = "capture-options-new-" + std::to_string(getpid()) + ".png";
    const std::pair<std::string, std::string> sameFiles[] = {
        {In("frame.png"), In("frame.png")},
        {In("frame.png"), In("./frame.png")},
        {In("frame.png"), In("sub/../frame.png")},
        {In("frame.png"), In("hard.png")},
        {In("soft.png"), In("frame.png")},
        {In("new.png"), In("sub/../new.png")},
        {In("new.png"), In("soft-new.png")},
        {relativeNew, (std::filesystem::current_path() / relativeNew).string()},
        {relativeNew, "./" + relativeNew},
    };
    for (const auto& [frame, normalMap] : sameFiles) {
        SCOPED_TRACE(frame + " and " + normalMap);
        std::string error;
        EXPECT_FALSE(Parse({"--normal-map", normalMap, frame}, &error));
        EXPECT_NE(error.find("--normal-map"), std::string::npos) << error;
    }
    EXPECT_FALSE(std::filesystem::exists(relativeNew));
}

TEST_F(SameFileTest, ANormalMapInAFileOfItsOwnIsAccepted) {
    const std::pair<std::string, std::string> differentFiles[] = {
        {In("frame.png"), In("other.png")},
        {In("frame.png"), In("sub/frame.png")},
        {In("soft.png"), In("other.png")},
        {In("new.png"), In("newer.png")},
    };
    for (const auto& [frame, normalMap] : differentFiles) {
        SCOPED_TRACE(frame + " and " + normalMap);
        std::string error;
        const std::optional<CaptureOptions> options = Parse({"--normal-map", normalMap, frame}, &error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->normalMapPath, normalMap);
    }
}

}  // namespace
