// quillmere-png-luma IN.png OUT: writes the luma plane that libyuv's conversion to 4:2:0
// gives for an RGB PNG picture, one byte a pixel, top row first, the way the capture
// tool converts its frames, so that a stream read back by another program can be held
// to the pictures. Exit status 0, 1 when the picture cannot be read or the plane
// written, 2 on a usage error.
#include <libyuv/convert.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int Fail(const char* reason, const char* name) {
    std::fprintf(stderr, "quillmere-png-luma: %s: %s\n", name, reason);
    return 1;
}

constexpr const char* Usage = "usage: quillmere-png-luma IN.png OUT";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("%s\n"
                    "Writes to OUT the luma plane, one byte a pixel, that libyuv's conversion to 4:2:0 gives\n"
                    "for the RGB PNG picture IN.png, as the capture tool converts its frames.\n"
                    "  --help  print this and end\n"
                    "Exit status: 0 written, 1 the picture could not be read or the plane written, 2 a usage error.\n",
                    Usage);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc != 3) {
        std::fprintf(stderr, "quillmere-png-luma: %s\n", Usage);
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) return Fail("not a PNG picture", argv[1]);
    // The device's pixel order in memory, blue, green, red, then a byte libyuv ignores.
    image.format = PNG_FORMAT_BGRA;
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return Fail("unreadable", argv[1]);

    const int chromaWidth = (width + 1) / 2;
    std::vector<std::uint8_t> luma(static_cast<std::size_t>(width) * height);
    std::vector<std::uint8_t> blueDifference(static_cast<std::size_t>(chromaWidth) * ((height + 1) / 2));
    std::vector<std::uint8_t> redDifference(blueDifference.size());
    if (libyuv::ARGBToI420(pixels.data(), width * 4, luma.data(), width, blueDifference.data(), chromaWidth,
                           redDifference.data(), chromaWidth, width, height) != 0) {
        return Fail("libyuv refused the conversion", argv[1]);
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) return Fail("cannot be created", argv[2]);
    const bool written = std::fwrite(luma.data(), 1, luma.size(), out) == luma.size();
    if (std::fclose(out) != 0 || !written) return Fail("cannot be written", argv[2]);
    return 0;
}
