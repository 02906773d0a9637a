// BMP decoding, its steps in order: the file opened and measured, its headers read and
// checked, its palette, then its rows (BitmapPlainRows.cpp, BitmapRunLengthRows.cpp),
// read a piece at a time through BitmapStream. Each step gives a BitmapRefusal; only here,
// at the end, does a refusal become its words. It needs no library, so that it builds
// wherever the program does.
#include "platform/imaging/BitmapDecoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "gfx/ResultCodes.h"
#include "platform/imaging/BitmapHeaders.h"
#include "platform/imaging/BitmapPixels.h"
#include "platform/imaging/BitmapRefusal.h"
#include "platform/imaging/BitmapStream.h"
#include "platform/imaging/ReadOnlyFile.h"

namespace {

// A file descriptor that closes itself.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// systemError is the error number behind a SystemRefused, and ignored for the others.
HRESULT Refuse(std::string* pCause, BitmapRefusal refusal, int systemError = 0) {
    if (pCause != nullptr) *pCause = BitmapRefusalWords(refusal, systemError);
    return D3DXERR_INVALIDDATA;
}

// Decodes the pixels of a file whose headers passed ReadBitmapHeader from the stream,
// which stands at the file's start, into sink. None when they pass, else the refusal
// they meet; a stream that fails gives its own, its error number in SystemError().
BitmapRefusal DecodePixels(BitmapStream& stream, std::uint64_t fileSize, const BitmapHeader& header,
                           ImageRowSink& sink) {
    std::vector<std::uint32_t> palette;
    if (header.bitCount <= 8) {
        if (!stream.Fill(header.paletteOffset + std::size_t{header.paletteEntries} * header.paletteEntryBytes)) {
            return stream.Failure();
        }
        palette = PaletteTexels(stream.Data(), header);
    }
    if (!stream.SkipTo(header.pixelOffset)) return stream.Failure();
    if (!IsRunLength(header)) return DecodePlainRows(stream, header, palette, sink);

    const BitmapRefusal refused = DecodeRunLengthRows(stream, header, palette, sink);
    // A stream that ran out before its end code, in a file that holds more bytes, went on
    // past the size its header gives it.
    if (refused == BitmapRefusal::Truncated && stream.End() < fileSize) return BitmapRefusal::LongerThanStated;
    return refused;
}

// The pixels of a file whose headers passed: checked and decoded in one pass.
HRESULT DecodeCheckedHeader(BitmapStream& stream, std::uint64_t fileSize, const BitmapHeader& header,
                            ImageRowSink& sink, BitmapFacts& facts, std::string* pCause) {
    const BitmapRefusal refused = DecodePixels(stream, fileSize, header, sink);
    if (refused != BitmapRefusal::None) return Refuse(pCause, refused, stream.SystemError());
    facts = BitmapFacts{header.width, header.height, FileFormat(header)};
    return D3D_OK;
}

// Gathers the rows into a whole image.
class ImageRows final : public ImageRowSink {
public:
    void BeginRows(UINT width, UINT height) override {
        image_.width = width;
        image_.height = height;
        image_.texels.resize(std::size_t{width} * height);
    }
    void TakeRow(UINT y, const std::uint32_t* texels) override {
        std::copy_n(texels, image_.width, &image_.At(0, y));
    }
    Image& Rows() { return image_; }

private:
    Image image_;
};

}  // namespace

HRESULT DecodeBitmap(const void* bytes, std::size_t size, ImageRowSink& sink, BitmapFacts& facts,
                     std::string* pCause) {
    if (bytes == nullptr && size != 0) return D3DXERR_INVALIDDATA;
    try {
        if (size > MaxBitmapFileBytes) return Refuse(pCause, BitmapRefusal::TooLargeFile);
        const BYTE* file = static_cast<const BYTE*>(bytes);
        BitmapHeader header;
        const BitmapRefusal refused = ReadBitmapHeader(file, size, size, header);
        if (refused != BitmapRefusal::None) return Refuse(pCause, refused);
        BitmapStream stream(file, size);
        return DecodeCheckedHeader(stream, size, header, sink, facts, pCause);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT DecodeBitmapFile(const char* path, ImageRowSink& sink, BitmapFacts& facts, std::string* pCause) {
    if (path == nullptr) return D3DXERR_INVALIDDATA;
    try {
        // One open, checked as opened: a path swapped for a pipe after a check by name
        // could otherwise block the read for ever. Without blocking, opening a pipe
        // returns at once, and the check below refuses it.
        const OpenFile file(OpenReadOnly(path));
        if (file.Descriptor() < 0) {
            if (errno == ENOMEM) return E_OUTOFMEMORY;
            // Where a folder cannot be opened as a file (Windows), the open says so.
            if (errno == EISDIR) return Refuse(pCause, BitmapRefusal::Directory);
            return Refuse(pCause, BitmapRefusal::SystemRefused, errno);
        }
        struct stat status {};
        if (fstat(file.Descriptor(), &status) != 0) return Refuse(pCause, BitmapRefusal::SystemRefused, errno);
        if (S_ISDIR(status.st_mode)) return Refuse(pCause, BitmapRefusal::Directory);
        if (S_ISFIFO(status.st_mode)) return Refuse(pCause, BitmapRefusal::Fifo);
        if (!S_ISREG(status.st_mode)) return Refuse(pCause, BitmapRefusal::NotRegularFile);
        if (status.st_size == 0) return Refuse(pCause, BitmapRefusal::EmptyFile);
        const auto fileSize = static_cast<std::uint64_t>(status.st_size);
        if (fileSize > MaxBitmapFileBytes) return Refuse(pCause, BitmapRefusal::TooLargeFile);

        // The headers first: a file that is no picture costs no more than a piece of it.
        BitmapStream stream(file.Descriptor(), fileSize);
        const auto headerBytes =
            static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, FileHeaderBytes + LargestHeaderBytes));
        if (!stream.Fill(headerBytes)) return Refuse(pCause, stream.Failure(), stream.SystemError());
        BitmapHeader header;
        const BitmapRefusal refused = ReadBitmapHeader(stream.Data(), headerBytes, fileSize, header);
        if (refused != BitmapRefusal::None) return Refuse(pCause, refused);
        // Then only as far as the header says the pixels reach.
        stream.SetEnd(PixelDataEnd(header, fileSize));
        return DecodeCheckedHeader(stream, fileSize, header, sink, facts, pCause);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT DecodeBitmap(const void* bytes, std::size_t size, Image& image, BitmapFacts& facts, std::string* pCause) {
    ImageRows rows;
    const HRESULT result = DecodeBitmap(bytes, size, rows, facts, pCause);
    if (SUCCEEDED(result)) image = std::move(rows.Rows());
    return result;
}

HRESULT DecodeBitmapFile(const char* path, Image& image, BitmapFacts& facts, std::string* pCause) {
    ImageRows rows;
    const HRESULT result = DecodeBitmapFile(path, rows, facts, pCause);
    if (SUCCEEDED(result)) image = std::move(rows.Rows());
    return result;
}
