// Feeds arbitrary bytes to the BMP decoder both ways the texture tool reads pictures:
// from a file as the program loads them, rows resized into small levels as they come,
// and from memory. A crash, an out-of-bounds access or undefined behaviour anywhere on
// either path is caught, and so is any disagreement: the file read gives what the same
// bytes give in memory (or refuses a run-length stream that runs past its stated size),
// rows resized as they come give what the whole image resized gives, and every whole
// image the decoder accepts is what SDL2's own BMP reader makes of the same bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "gfx/D3DX8.h"
#include "platform/imaging/BitmapDecoder.h"
#include "platform/imaging/Resample.h"
#include "tools/sdlbitmap/SdlBitmapReference.h"

namespace {

constexpr DWORD Filters[] = {D3DX_FILTER_LINEAR, D3DX_FILTER_POINT, D3DX_FILTER_NONE};

// Whole images above this many texels are not decoded a second time: SDL's reader and
// the whole image would hold them at once, and the run would slow for little.
constexpr std::uint64_t MostWholeTexels = std::uint64_t{1} << 22;

// A file in memory that holds the latest input, under a path the file reader opens.
const std::string& InputFile() {
    static const std::string path = [] {
        const int descriptor = memfd_create("bitmap-input", 0);
        if (descriptor < 0) __builtin_trap();
        return "/proc/self/fd/" + std::to_string(descriptor);
    }();
    return path;
}

void WriteInputFile(const std::uint8_t* data, std::size_t size) {
    const int descriptor = std::stoi(InputFile().substr(InputFile().rfind('/') + 1));
    if (ftruncate(descriptor, 0) != 0) __builtin_trap();
    for (std::size_t written = 0; written < size;) {
        const ssize_t put = pwrite(descriptor, data + written, size - written, static_cast<off_t>(written));
        if (put <= 0) __builtin_trap();
        written += static_cast<std::size_t>(put);
    }
}

// The image's full chain of mip levels, down to 1 x 1.
void ReduceToOneTexel(Image level) {
    while (level.width > 1 || level.height > 1) {
        Image below;
        if (FAILED(NextMipLevel(level, D3DX_FILTER_BOX, below))) __builtin_trap();
        level = std::move(below);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteInputFile(data, size);
    // A small level keeps every run quick whatever size the picture declares.
    const UINT width = static_cast<UINT>(size % 7 + 1);
    const UINT height = static_cast<UINT>(size / 7 % 5 + 1);
    Image fromMemory[3];
    BitmapFacts facts;
    bool accepted = false;
    for (std::size_t f = 0; f < 3; ++f) {
        RowResizer fileRows(width, height, Filters[f]);
        RowResizer memoryRows(width, height, Filters[f]);
        BitmapFacts fileFacts;
        std::string fileCause;
        const HRESULT fileResult = DecodeBitmapFile(InputFile().c_str(), fileRows, fileFacts, &fileCause);
        const HRESULT memoryResult = DecodeBitmap(data, size, memoryRows, facts);
        accepted = SUCCEEDED(memoryResult);
        if (SUCCEEDED(fileResult) != accepted && fileCause != "pixel data longer than its stated size") {
            __builtin_trap();
        }
        if (!accepted) return 0;
        if (FAILED(memoryRows.Finish(fromMemory[f]))) __builtin_trap();
        ReduceToOneTexel(fromMemory[f]);
        if (SUCCEEDED(fileResult)) {
            Image fromFile;
            if (FAILED(fileRows.Finish(fromFile)) || fromFile.texels != fromMemory[f].texels) __builtin_trap();
            if (fileFacts.width != facts.width || fileFacts.height != facts.height) __builtin_trap();
        }
    }
    if (std::uint64_t{facts.width} * facts.height > MostWholeTexels) return 0;

    Image image;
    BitmapFacts wholeFacts;
    if (FAILED(DecodeBitmap(data, size, image, wholeFacts))) __builtin_trap();
    if (wholeFacts.width != image.width || wholeFacts.height != image.height) __builtin_trap();
    const auto reference = DecodeWithSdl(data, size);
    if (!reference || reference->texels != image.texels || reference->width != static_cast<int>(image.width)) {
        __builtin_trap();
    }
    for (std::size_t f = 0; f < 3; ++f) {
        Image resized;
        if (FAILED(ResizeImage(image, width, height, Filters[f], resized)) || resized.texels != fromMemory[f].texels) {
            __builtin_trap();
        }
    }
    return 0;
}
