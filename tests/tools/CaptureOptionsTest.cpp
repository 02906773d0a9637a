// The capture tool's command line: defaults, every option, "--", the kinds of output and
// the count's bounds, the names of numbered pictures, and the usage errors, among them an
// output over the frame's, standard output's or the pictures the capture reads; what the
// check of the names found at the start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/capture/CaptureOptions.h"

namespace {

// Drives the capture tool's argument parser with whole command lines and checks either the options
// it fills in or the reason it gives for refusing. Parsing and the check against input pictures
// are separate steps: the first already compares the outputs with each other, and CheckOutputNames
// then takes the parsed options and the input folder. The tests on plain arguments need no files.
// Those built on SameFileTest make real files and links, because there two different names can
// mean one file.
std::optional<CaptureOptions> Parse(std::vector<std::string> arguments, std::string* pError = nullptr) {
    std::string error;
    // The parser is handed a place for its message even when the test does not ask for one.
    return ParseCaptureArguments(arguments, pError != nullptr ? pError : &error);
}

// Collects the names in the order the walk gives them, which is the order the tests compare.
std::vector<std::string> OutputNames(const CaptureOptions& options) {
    std::vector<std::string> names;
    // Returning true keeps the walk going, so that the names after the first are collected too.
    // The number passed with each name is not needed here.
    ForEachOutputName(options, [&](const std::string& name, int) {
        names.push_back(name);
        return true;
    });
    return names;
}

// Keeps only the message, which is empty when no output falls on an input. The record of what the
// names held is dropped here and has a test of its own.
std::string OutputOverInput(const CaptureOptions& options, const std::string& inputFolder) {
    OutputsAtStart atStart;
    return CheckOutputNames(options, inputFolder, &atStart);
}

TEST(CaptureOptions, OutputAloneTakesTheDefaults) {
    const std::optional<CaptureOptions> options = Parse({"out.png"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->outputPath, "out.png");
    EXPECT_EQ(options->frame, 1);
    // Compared with a fresh CaptureOptions, so the default number of stages can change without a
    // change here.
    EXPECT_EQ(options->stages, CaptureOptions{}.stages);
    EXPECT_TRUE(options->assetsFolder.empty());
    EXPECT_TRUE(options->normalMapPath.empty());
    EXPECT_TRUE(options->fastPaths);
    EXPECT_EQ(options->device, CaptureDevice::Software);
}

// The option may stand before or after others, and --frame and --normal-map stay allowed beside
// direct3d8.
TEST(CaptureOptions, TheDeviceIsNamed) {
    const struct {
        std::vector<std::string> arguments;
        CaptureDevice device;
    } cases[] = {
        {{"--device", "software", "o.png"}, CaptureDevice::Software},
        {{"--device", "direct3d8", "o.png"}, CaptureDevice::Direct3D8},
        {{"--device", "direct3d8", "--frame", "600", "--normal-map", "n.png", "o.png"}, CaptureDevice::Direct3D8},
        {{"--stages", "1", "--device", "software", "o.png"}, CaptureDevice::Software},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.arguments[1]);
        const std::optional<CaptureOptions> options = Parse(sample.arguments);
        ASSERT_TRUE(options);
        EXPECT_EQ(options->device, sample.device);
    }
}

// The setting comes after --device in one case and before it in two, so the clash has to be found
// whichever of them is read first.
TEST(CaptureOptions, TheSoftwareDevicesSettingsAreRefusedBesideDirect3D8) {
    const struct {
        std::vector<std::string> arguments;
        const char* setting;
    } cases[] = {
        {{"--device", "direct3d8", "--stages", "1", "o.png"}, "--stages"},
        {{"--kernels", "portable", "--device", "direct3d8", "o.png"}, "--kernels"},
        {{"--no-fast-paths", "--device", "direct3d8", "o.png"}, "--no-fast-paths"},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.setting);
        std::string error;
        EXPECT_FALSE(Parse(sample.arguments, &error));
        EXPECT_EQ(error, std::string(sample.setting) + " sets the software device, which --device direct3d8 does not "
                                                       "draw with");
    }
}

// The output's name stands between options here, and the folder's name holds a space that must
// come through unchanged.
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

// Both limits are inclusive. The usage errors below try one more than each.
TEST(CaptureOptions, BoundsAreAccepted) {
    const std::string largestFrame = std::to_string(LargestCaptureFrame);
    const std::string largestStages = std::to_string(LargestStageCount);
    const std::optional<CaptureOptions> options = Parse({"--frame", largestFrame, "--stages", largestStages, "o.png"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->frame, LargestCaptureFrame);
    EXPECT_EQ(options->stages, LargestStageCount);
}

TEST(CaptureOptions, TheOutputsNameSaysWhatTheRunWrites) {
    const struct {
        std::vector<std::string> arguments;
        OutputKind kind;
        // The first frame of the run. With a count of 3 from frame 9 the run covers 9, 10 and 11.
        int frame;
        int count;
    } cases[] = {
        {{"frame.png"}, OutputKind::Picture, 1, 1},
        {{"--frame", "600", "frame-%d.png"}, OutputKind::NumberedPictures, 600, 1},
        {{"--count", "7200", "orbit-%05d.png"}, OutputKind::NumberedPictures, 1, 7200},
        {{"--count", "3", "100%%-%-4i.png"}, OutputKind::NumberedPictures, 1, 3},
        {{"--count", "3", "--frame", "9", "%u"}, OutputKind::NumberedPictures, 9, 3},
        {{"--count", "7200", "-"}, OutputKind::Stream, 1, 7200},
        {{"--count", "2", "orbit.y4m"}, OutputKind::Stream, 1, 2},
        {{"frame.y4m"}, OutputKind::Stream, 1, 1},
        {{"-"}, OutputKind::Stream, 1, 1},
        // Without one whole field the name is a plain name, as a single picture's.
        {{"100%.png"}, OutputKind::Picture, 1, 1},
        {{"%d-%d.png"}, OutputKind::Picture, 1, 1},
        {{"%s.png"}, OutputKind::Picture, 1, 1},
        {{"%99d.png"}, OutputKind::Picture, 1, 1},
        // The last frame of a run may be the last frame of all.
        {{"--frame", "999999", "--count", "2", "-"}, OutputKind::Stream, 999999, 2},
        {{"--count", std::to_string(LargestCaptureFrame), "-"}, OutputKind::Stream, 1, LargestCaptureFrame},
    };
    // A doubled percent sign is a literal one, so 100%%-%-4i.png has a single field and counts as
    // numbered, while %d-%d.png has two and is taken as a plain name. A numbered name is accepted
    // for a single frame too, as in the case of frame 600.
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.arguments.back());
        std::string error;
        const std::optional<CaptureOptions> options = Parse(sample.arguments, &error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->outputKind, sample.kind);
        EXPECT_EQ(options->frame, sample.frame);
        EXPECT_EQ(options->count, sample.count);
    }
}

TEST(CaptureOptions, ACountOutOfBoundsOrWithoutAPlaceForItsFramesIsAUsageError) {
    const struct {
        std::vector<std::string> arguments;
        // The whole message is compared, and it also labels the case. From frame 999999 a count of
        // 3 would end at 1000001, past the last frame, so the message offers 1 to 2. The normal
        // map clashes with frame-2.png because a run of three from frame 1 writes that name.
        std::string reason;
    } cases[] = {
        {{"--count", "0", "-"}, "--count takes a whole number from 1 to 1000000"},
        {{"--count", "-1", "-"}, "--count takes a whole number from 1 to 1000000"},
        {{"--count", "2.5", "-"}, "--count takes a whole number from 1 to 1000000"},
        {{"--count", "1000001", "-"}, "--count takes a whole number from 1 to 1000000"},
        {{"--count", "5"}, "no output file named"},
        {{"--frame", "999999", "--count", "3", "-"},
         "--count from frame 999999 takes a whole number from 1 to 2 (frame 1000000 is the last)"},
        {{"--count", "2", "--frame", "1000000", "-"},
         "--count can only be 1 from frame 1000000, the last frame"},
        {{"--count", "2", "frame.png"},
         "--count 2 needs an OUT with one integer field for the frame number (orbit-%05d.png), or - or a name "
         "ending .y4m for a stream"},
        {{"--count", "2", "%d-%d.png"},
         "--count 2 needs an OUT with one integer field for the frame number (orbit-%05d.png), or - or a name "
         "ending .y4m for a stream"},
        {{"--count", "3", "--normal-map", "frame-2.png", "frame-%d.png"},
         "--normal-map names the file of a frame, frame-2.png"},
        {{"--normal-map", "-", "-"}, "--normal-map names standard output, where the stream goes"},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.reason);
        std::string error;
        EXPECT_FALSE(Parse(sample.arguments, &error));
        EXPECT_EQ(error, sample.reason);
    }
}

// The width in a field is a minimum: 42 is filled up to 00042, but 123456 keeps its six digits.
// With a minus sign the padding goes after the number, as spaces.
TEST(CaptureOptions, NumberedPicturesAreNamedByTheirFrames) {
    const struct {
        const char* pattern;
        int frame;
        const char* name;
    } cases[] = {
        {"orbit-%05d.png", 42, "orbit-00042.png"},
        {"orbit-%05d.png", 123456, "orbit-123456.png"},
        {"%d", 7, "7"},
        {"f%-4i.png", 7, "f7   .png"},
        {"100%%/%u%%.png", 3, "100%/3%.png"},
        {"plain.png", 3, "plain.png"},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.pattern);
        EXPECT_EQ(NumberedPictureName(sample.pattern, sample.frame), sample.name);
    }
    // The frames come first, counted up from 9, and the normal map last.
    CaptureOptions run = *Parse({"--frame", "9", "--count", "3", "--normal-map", "n.png", "f%d.png"});
    EXPECT_EQ(OutputNames(run), (std::vector<std::string>{"f9.png", "f10.png", "f11.png", "n.png"}));
    // Standard output is listed under the name it was given, a dash.
    EXPECT_EQ(OutputNames(*Parse({"-"})), std::vector<std::string>{"-"});
}

// After the double dash even --help and a second double dash are file names, while an option
// before it still counts.
TEST(CaptureOptions, TheDoubleDashEndsTheOptions) {
    const struct {
        std::vector<std::string> arguments;
        std::string output;
        int frame;
    } cases[] = {
        {{"--", "-frame.png"}, "-frame.png", 1},
        {{"--frame", "2", "--", "--count"}, "--count", 2},
        {{"--", "--help"}, "--help", 1},
        {{"--", "-"}, "-", 1},
        {{"--", "--"}, "--", 1},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.output);
        std::string error;
        const std::optional<CaptureOptions> options = Parse(sample.arguments, &error);
        ASSERT_TRUE(options) << error;
        EXPECT_FALSE(options->helpWanted);
        EXPECT_EQ(options->outputPath, sample.output);
        EXPECT_EQ(options->frame, sample.frame);
    }
    std::string error;
    EXPECT_FALSE(Parse({"--", "a.png", "b.png"}, &error));
    EXPECT_EQ(error, "only one output file may be named");
    // All that follows the dashes is a name, so --frame and 2 are extra outputs here and not an
    // option with its value.
    EXPECT_FALSE(Parse({"o.png", "--", "--frame", "2"}, &error));
    EXPECT_EQ(error, "only one output file may be named");
}

// Only the presence of a reason is checked, not its words. Among the less plain cases,
// --normal-map and --device take o.png as their value, which leaves no output named, and the
// number of twenty digits has to be refused and not wrapped round.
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
        {"--device", "o.png"},
        {"--device", "opengl", "o.png"},
        {"--device", "", "o.png"},
        {""},
    };
    for (const auto& arguments : cases) {
        std::string joined;
        // The brackets make an empty argument visible in the trace, as in [--assets][][o.png].
        for (const auto& argument : arguments) joined += "[" + argument + "]";
        SCOPED_TRACE(joined);
        std::string error;
        EXPECT_FALSE(Parse(arguments, &error));
        EXPECT_FALSE(error.empty());
    }
}

// Help wins over mistakes on the same line, whether they come after it, such as an unknown option,
// or are two outputs that would be refused without it.
TEST(CaptureOptions, HelpAnywhereAsksForHelpAlone) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--help"}, {"--frame", "3", "--help"}, {"--help", "a.png", "b.png"}, {"o.png", "--help", "--verbose"}}) {
        SCOPED_TRACE(arguments.size());
        std::string error;
        const std::optional<CaptureOptions> options = Parse(arguments, &error);
        ASSERT_TRUE(options) << error;
        EXPECT_TRUE(options->helpWanted);
        // An output named before --help is dropped as well.
        EXPECT_TRUE(options->outputPath.empty());
    }
    EXPECT_FALSE(Parse({"o.png"})->helpWanted);
}

// A folder of the test's own holding frame.png, a hard link and a symbolic link to it,
// another picture, and a link to new.png, which does not exist.
class SameFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process number keeps two runs of the tests from sharing a folder.
        folder_ = std::filesystem::temp_directory_path() / ("capture-options-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_ / "sub");
        // The unnamed stream closes at the end of the statement, so the text is in the file before
        // the links are made.
        std::ofstream(folder_ / "frame.png") << "frame";
        std::ofstream(folder_ / "other.png") << "other";
        // A hard link needs its target to exist already, so the file has to be written first.
        std::filesystem::create_hard_link(folder_ / "frame.png", folder_ / "hard.png");
        std::filesystem::create_symlink(folder_ / "frame.png", folder_ / "soft.png");
        // The target is relative, so it is resolved from the folder that holds the link and not
        // from the current directory.
        std::filesystem::create_symlink("new.png", folder_ / "soft-new.png");
    }
    // Runs even when an ASSERT ends the test early. Links are removed as links, without following
    // them.
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Joins the parts without tidying them, so that ./ and sub/../ reach the parser as written.
    std::string In(const std::string& name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

TEST_F(SameFileTest, ANormalMapNamingTheFramesFileByAnyPathIsAUsageError) {
    // A name in the current directory, not in the test's folder, so that a relative name can be
    // set against its absolute form. The file does not exist, so the two must be matched by where
    // they lead.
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
        // Parsing alone has to find the clash. The spelling of the two names is not enough for
        // that, as hard.png and frame.png share one file under different names.
        EXPECT_FALSE(Parse({"--normal-map", normalMap, frame}, &error));
        EXPECT_NE(error.find("--normal-map"), std::string::npos) << error;
    }
    // Comparing the names must not have created the file in the current directory.
    EXPECT_FALSE(std::filesystem::exists(relativeNew));
}

// The pictures the capture reads, in a folder of their own, and names that reach them
// through "..", a symbolic link and a hard link.
TEST_F(SameFileTest, AnOutputOverAnInputPictureIsRefused) {
    std::filesystem::create_directories(folder_ / "assets");
    std::ofstream(folder_ / "assets" / "heightmap.bmp") << "height";
    std::ofstream(folder_ / "assets" / "texturemap.bmp") << "colour";
    std::filesystem::create_symlink(folder_ / "assets" / "texturemap.bmp", folder_ / "colour-link.png");
    // The only numbered name among the ten of height-%d.png that reaches an input. A check of just
    // the first or last frame would miss it.
    std::filesystem::create_hard_link(folder_ / "assets" / "heightmap.bmp", folder_ / "height-7.png");
    // Resolved from the test's folder, this link leads to the height map. The run of three from
    // frame 2 meets it at its first name.
    std::filesystem::create_symlink("assets/../assets/heightmap.bmp", folder_ / "link-2.png");
    const std::string assets = In("assets");
    const std::vector<std::string> overInputs[] = {
        {In("assets/heightmap.bmp")},
        {In("sub/../assets/texturemap.bmp")},
        {In("colour-link.png")},
        {"--count", "10", In("height-%d.png")},
        {"--normal-map", In("assets/./heightmap.bmp"), In("frame.png")},
        {"--count", "3", "--frame", "2", In("assets/../link-%d.png")},
    };
    for (const std::vector<std::string>& arguments : overInputs) {
        SCOPED_TRACE(arguments.back());
        std::string error;
        const std::optional<CaptureOptions> options = Parse(arguments, &error);
        // The parser accepts these lines, since it is not told the input folder. The refusal must
        // come from the second check.
        ASSERT_TRUE(options) << error;
        EXPECT_NE(OutputOverInput(*options, assets).find("a picture the capture reads"), std::string::npos);
    }
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {In("frame.png")}, {"--count", "10", In("frame-%d.png")}, {In("assets/heightmap.png")}, {"-"}}) {
        SCOPED_TRACE(arguments.back());
        // Being in the input folder is no reason to refuse: heightmap.png there is not one of the
        // pictures read. A stream to standard output passes too.
        EXPECT_EQ(OutputOverInput(*Parse(arguments), assets), "");
    }
}

// Standard output sent to a file of the test's own for the test's length.
class StandardOutputInto {
public:
    explicit StandardOutputInto(const std::string& path) {
        // Text already buffered belongs to the old output, so it is written out before the
        // descriptor changes.
        std::fflush(stdout);
        // A second descriptor keeps the old output open, since dup2 below closes the original one.
        saved_ = dup(STDOUT_FILENO);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, STDOUT_FILENO);
        // Standard output now refers to the file by itself, so this descriptor is no longer
        // needed.
        close(file);
    }
    ~StandardOutputInto() {
        // Puts the old output back, which also closes the file, and only then gives up the saved
        // copy.
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    // The descriptor of the old standard output, owned by this object until its destructor closes
    // it. Copying the object would close it twice.
    int saved_ = -1;
};

TEST_F(SameFileTest, StandardOutputIsComparedByTheFileItIs) {
    // Must stand before the parsing, because standard output has to be this file while the names
    // are compared. It ends with the test's body, before TearDown removes the folder.
    const StandardOutputInto redirected(In("out.y4m"));
    const std::vector<std::string> sameFiles[] = {
        {"--count", "3", "--normal-map", "/dev/stdout", "-"},
        {"--count", "3", "--normal-map", "/proc/self/fd/1", "-"},
        {"--count", "3", "--normal-map", In("out.y4m"), "-"},
        {"--normal-map", "-", "/dev/stdout"},
        {"--normal-map", "-", In("out.y4m")},
        {"--normal-map", "-", "-"},
    };
    for (const std::vector<std::string>& arguments : sameFiles) {
        // In each case the last two arguments are the normal map and the output.
        SCOPED_TRACE(arguments[arguments.size() - 2] + " and " + arguments.back());
        std::string error;
        EXPECT_FALSE(Parse(arguments, &error));
        // Searching backwards from position 0 can match only at the start, so this tests how the
        // message begins.
        EXPECT_EQ(error.rfind("--normal-map names ", 0), 0u) << error;
    }
    std::string error;
    // A dash for the normal map is fine as long as the picture goes to a file of its own.
    EXPECT_TRUE(Parse({"--normal-map", "-", In("frame.png")}, &error)) << error;
    EXPECT_TRUE(Parse({"--count", "3", "--normal-map", In("other.png"), "-"}, &error)) << error;
}

// What the names of a run held as it began, one frame at a time: ranges of frames whose
// names held a file, and the normal map's.
TEST_F(SameFileTest, TheCheckRecordsWhatEveryNameHeldAtTheStart) {
    // Three of the six names the run will write, with gaps, so that the record has to keep more
    // than one range of frames.
    for (const char* name : {"o2.png", "o3.png", "o5.png"}) std::ofstream(In(name)) << "old";
    const std::optional<CaptureOptions> options =
        Parse({"--count", "6", "--normal-map", In("other.png"), In("o%d.png")});
    ASSERT_TRUE(options);
    OutputsAtStart atStart;
    // No assets folder is made in this test, so the check has no input to find and must give an
    // empty message.
    ASSERT_EQ(CheckOutputNames(*options, In("assets"), &atStart), "");
    // The index is the frame number. The run covers 1 to 6, so 0 and 7 lie just outside it and
    // stay unchecked, which is different from absent.
    const NameAtStart expected[] = {NameAtStart::Unchecked, NameAtStart::Absent,   NameAtStart::Present,
                                    NameAtStart::Present,   NameAtStart::Absent,   NameAtStart::Present,
                                    NameAtStart::Absent,    NameAtStart::Unchecked};
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(atStart.Frame(frame), expected[frame]);
    }
    // SetUp made other.png, so the normal map's name already held a file.
    EXPECT_EQ(atStart.NormalMap(), NameAtStart::Present);
}

// The near misses that must still pass: one file name in two folders, a link to a different
// picture, and two names of which neither exists yet.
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
        // The path is kept as it was typed and not replaced by the resolved one used to compare.
        EXPECT_EQ(options->normalMapPath, normalMap);
    }
}

}  // namespace
