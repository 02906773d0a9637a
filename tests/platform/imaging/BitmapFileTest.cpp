// BMP files on disk: read like the same bytes in memory, refused with the cause when they
// are missing, unreadable or no regular file, and read no further than their header says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/ResultCodes.h"
#include "platform/imaging/BitmapDecoder.h"
#include "tests/platform/imaging/BitmapBuilder.h"
#include "tests/support/ReplacedAllocator.h"

namespace {

// A sound 2 x 2, 8-bit file with four colours.
Bytes SoundFile() {
    return BuildBitmap({.coloursUsed = 4,
                        .palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
                        .pixels = PaddedRows({{0, 1}, {2, 3}})});
}

// Files on disk, in a folder of the test's own.
class BitmapFile : public testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::path(testing::TempDir()) / ("imaging-file-" + std::to_string(::getpid()) + "-" +
                                                         testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(folder_);
    }

    std::string Write(const char* name, const Bytes& contents) {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
        return path.string();
    }

    // A file that reads as `contents` followed by zeros up to `size` bytes; the zeros
    // take no disk space.
    std::string WriteSparse(const char* name, const Bytes& contents, std::uint64_t size) {
        const std::string path = Write(name, contents);
        std::filesystem::resize_file(path, size);
        return path;
    }

    // The code and the cause of decoding the file at path; the image must stay empty.
    std::pair<HRESULT, std::string> Decode(const std::string& path) {
        Image image;
        BitmapFacts facts;
        std::string cause;
        const HRESULT result = DecodeBitmapFile(path.c_str(), image, facts, &cause);
        EXPECT_TRUE(image.texels.empty()) << path;
        return {result, cause};
    }

    std::filesystem::path folder_;
};

using Refusal = std::pair<HRESULT, std::string>;

TEST_F(BitmapFile, DecodesLikeTheSameBytesInMemory) {
    const Bytes bytes = SoundFile();
    Image fromFile, fromMemory;
    BitmapFacts fileFacts, memoryFacts;
    ASSERT_EQ(DecodeBitmapFile(Write("sound.bmp", bytes).c_str(), fromFile, fileFacts), D3D_OK);
    ASSERT_EQ(DecodeBitmap(bytes.data(), bytes.size(), fromMemory, memoryFacts), D3D_OK);
    EXPECT_EQ(fromFile.texels, fromMemory.texels);
}

// Bytes after the pixels the header describes are not part of the picture.
TEST_F(BitmapFile, DecodesAFileWithTrailingBytesLikeItsPicture) {
    Bytes padded = SoundFile();
    padded.resize(padded.size() + 4096, 0xEE);
    Image fromFile, fromMemory;
    BitmapFacts fileFacts, memoryFacts;
    ASSERT_EQ(DecodeBitmapFile(Write("padded.bmp", padded).c_str(), fromFile, fileFacts), D3D_OK);
    const Bytes sound = SoundFile();
    ASSERT_EQ(DecodeBitmap(sound.data(), sound.size(), fromMemory, memoryFacts), D3D_OK);
    EXPECT_EQ(fromFile.texels, fromMemory.texels);
}

TEST_F(BitmapFile, WhatIsNoReadableRegularFileIsRefusedWithTheCause) {
    const std::string fifo = (folder_ / "pipe.bmp").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string plain = Write("plain.bmp", SoundFile());
    Bytes cut = SoundFile();
    cut.resize(cut.size() - 1);

    EXPECT_EQ(Decode((folder_ / "missing.bmp").string()), Refusal(D3DXERR_INVALIDDATA, "no such file"));
    EXPECT_EQ(Decode(Write("empty.bmp", {})), Refusal(D3DXERR_INVALIDDATA, "empty file"));
    EXPECT_EQ(Decode(folder_.string()), Refusal(D3DXERR_INVALIDDATA, "a directory"));
    // Opened without blocking: a pipe with no writer does not hold the load up.
    EXPECT_EQ(Decode(fifo), Refusal(D3DXERR_INVALIDDATA, "a FIFO"));
    EXPECT_EQ(Decode("/dev/null"), Refusal(D3DXERR_INVALIDDATA, "not a regular file"));
    EXPECT_EQ(Decode(plain + "/heightmap.bmp"), Refusal(D3DXERR_INVALIDDATA, "a folder on its path is not a folder"));
    EXPECT_EQ(Decode(Write("cut.bmp", cut)), Refusal(D3DXERR_INVALIDDATA, "truncated"));
    EXPECT_EQ(Decode(WriteSparse("huge.bmp", SoundFile(), MaxBitmapFileBytes + 1)),
              Refusal(D3DXERR_INVALIDDATA, "file too large"));
    EXPECT_EQ(Decode(WriteSparse("junk.bmp", {'P', 'K', 3, 4}, 4096)),
              Refusal(D3DXERR_INVALIDDATA, "not a BMP picture"));

    Image image;
    BitmapFacts facts;
    EXPECT_EQ(DecodeBitmapFile(nullptr, image, facts), D3DXERR_INVALIDDATA);
}

// A run-length stream is read no further than the size its header states: a stream
// that goes on past it is refused for that, not as cut short.
TEST_F(BitmapFile, ARunLengthStreamLongerThanItsStatedSizeIsRefusedForThat) {
    Bytes file = BuildBitmap({.compression = 1,
                              .coloursUsed = 4,
                              .palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
                              .pixels = {2, 1, 0, 0, 2, 2, 0, 1}});
    Bytes cut = file;
    cut.resize(cut.size() - 2);
    // The size of the pixel data, 20 bytes into the info header, says 4 of its 8 bytes.
    file[14 + 20] = 4;

    EXPECT_EQ(Decode(Write("stated.bmp", file)),
              Refusal(D3DXERR_INVALIDDATA, "pixel data longer than its stated size"));
    EXPECT_EQ(Decode(Write("cut.bmp", cut)), Refusal(D3DXERR_INVALIDDATA, "truncated"));
}

// The superuser reads every file whatever its permissions, so run as the superuser (as
// continuous integration is) the decode is made by a child that has become an ordinary
// user; the folder lets that user through, the file alone refuses it.
TEST_F(BitmapFile, AFileWithoutReadPermissionIsRefusedWithTheCause) {
    const std::string locked = Write("locked.bmp", SoundFile());
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (geteuid() != 0) {
        EXPECT_EQ(Decode(locked), Refusal(D3DXERR_INVALIDDATA, "permission denied"));
        return;
    }
    std::filesystem::permissions(folder_, std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    // The unprivileged user's number on Debian ("nobody").
    constexpr uid_t Nobody = 65534;
    constexpr int Refused = 0;
    constexpr int Read = 1;
    constexpr int NoOtherUser = 2;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(NoOtherUser);
        Image image;
        BitmapFacts facts;
        std::string cause;
        const HRESULT result = DecodeBitmapFile(locked.c_str(), image, facts, &cause);
        _exit(result == D3DXERR_INVALIDDATA && cause == "permission denied" && image.texels.empty() ? Refused : Read);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
    ASSERT_NE(WEXITSTATUS(status), NoOtherUser) << "the child could not become an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), Refused) << "an ordinary user read the file, or was refused without the cause";
}

// The header is read and checked before anything else: a large file that is no picture
// costs no more memory than its header, and a picture no more than its pixels.
TEST_F(BitmapFile, ReadsNoMoreThanTheHeaderSaysThePixelsTake) {
    constexpr std::uint64_t LargeFile = std::uint64_t{200} << 20;
    const std::string junk = WriteSparse("junk.bmp", {'J', 'U', 'N', 'K'}, LargeFile);
    Bytes picture = SoundFile();
    const std::string padded = WriteSparse("padded.bmp", picture, LargeFile);

    const AllocationRefusal refusal(std::size_t{1} << 20);
    EXPECT_EQ(Decode(junk), Refusal(D3DXERR_INVALIDDATA, "not a BMP picture"));
    Image image;
    BitmapFacts facts;
    EXPECT_EQ(DecodeBitmapFile(padded.c_str(), image, facts), D3D_OK);
    EXPECT_EQ(image.texels.size(), 4u);
}

}  // namespace
