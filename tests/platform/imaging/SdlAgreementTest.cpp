// The decoder against SDL2's own BMP reader: every seed file of the fuzzer's corpus and
// both of the program's pictures decode to the same texels, and a file the decoder
// accepts is one SDL reads too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/imaging/BitmapDecoder.h"
#include "tools/sdlbitmap/SdlBitmapReference.h"

namespace {

std::vector<std::filesystem::path> ReferenceFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(BITMAP_CORPUS_FOLDER)) {
        if (entry.path().extension() == ".bmp") files.push_back(entry.path());
    }
    for (const char* picture : {"heightmap.bmp", "texturemap.bmp"}) {
        files.push_back(std::filesystem::path(DEMO_IMAGES_FOLDER) / picture);
    }
    return files;
}

std::vector<char> ReadWhole(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

TEST(BitmapDecoder, AgreesWithSdlOnTheCorpusAndThePictures) {
    const std::vector<std::filesystem::path> files = ReferenceFiles();
    ASSERT_GT(files.size(), 2u);
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const std::vector<char> bytes = ReadWhole(path);
        ASSERT_FALSE(bytes.empty());
        Image image;
        BitmapFacts facts;
        ASSERT_EQ(DecodeBitmap(bytes.data(), bytes.size(), image, facts), 0);
        const auto reference = DecodeWithSdl(bytes.data(), bytes.size());
        ASSERT_TRUE(reference.has_value());
        ASSERT_EQ(image.width, static_cast<UINT>(reference->width));
        ASSERT_EQ(image.height, static_cast<UINT>(reference->height));
        for (std::size_t i = 0; i < image.texels.size(); ++i) {
            ASSERT_EQ(image.texels[i], reference->texels[i]) << "texel " << i % image.width << ", " << i / image.width;
        }
    }
}

}  // namespace
