// The folder of a file path and of the running executable.
#include <gtest/gtest.h>

#include <filesystem>

#include "gfx/ResultCodes.h"
#include "platform/process/ProgramFolder.h"

namespace {

// A file directly under the root gives the empty string, the same as a bare name with no
// separator, so the result alone does not tell the two apart.
TEST(FolderOfFileTest, DropsTheLastNameAndItsSeparator) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/usr/local/bin/quillmere", "/usr/local/bin"},
        {"/opt/quillmere", "/opt"},
        {"/quillmere", ""},
        {"quillmere", ""},
        {"/opt/a folder/quillmere (deleted)", "/opt/a folder"},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderOfFile(c.path), c.folder) << c.path;
}

// The running binary is itself the evidence: its name, process_tests, is joined on with a slash of
// its own, so the folder must not end in one.
TEST(ExecutableFolderTest, IsTheFolderThatHoldsThisTest) {
    std::string folder;
    ASSERT_EQ(ExecutableFolder(&folder), D3D_OK);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/process_tests"));
}

TEST(ExecutableFolderTest, RefusesANullOutput) {
    EXPECT_EQ(ExecutableFolder(nullptr), E_INVALIDARG);
}

}  // namespace
