// PNG output written here over zlib, the same on every system the tool is built for: the
// signature, the header chunk, the filtered rows deflated into data chunks as they come,
// and the end chunk, each chunk closed by zlib's CRC-32.
#include "tools/capture/PngWriter.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <new>

namespace {

constexpr int LargestSide = 16384;
// A data chunk holds up to this many deflated bytes: the file's writes gather them anyway.
constexpr std::size_t DataChunkBytes = 64 * 1024;
constexpr std::array<std::uint8_t, 8> Signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The header's colour types and the five row filters, as the format numbers them.
constexpr std::uint8_t ColourTypeRgb = 2;
constexpr std::uint8_t ColourTypeRgba = 6;
enum RowFilter : std::uint8_t { FilterNone, FilterSub, FilterUp, FilterAverage, FilterPaeth, FilterCount };

void PutBigEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// The neighbour a Paeth filter predicts from: whichever of left, above and above-left is
// nearest to left + above - above-left, ties in that order.
std::uint8_t PaethPredictor(int left, int above, int aboveLeft) {
    const int estimate = left + above - aboveLeft;
    const int toLeft = std::abs(estimate - left);
    const int toAbove = std::abs(estimate - above);
    const int toAboveLeft = std::abs(estimate - aboveLeft);
    if (toLeft <= toAbove && toLeft <= toAboveLeft) return static_cast<std::uint8_t>(left);
    return static_cast<std::uint8_t>(toAbove <= toAboveLeft ? above : aboveLeft);
}

// Writes the chunks of one picture into the file; each step false with the reason kept.
class PngEncoder {
public:
    PngEncoder(OutputFile& file, std::string* pError) : file_(file), error_(pError) {}
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;
    ~PngEncoder() {
        if (deflating_) deflateEnd(&stream_);
    }

    bool Encode(int width, int height, int channels, const std::uint8_t* pixels) {
        std::array<std::uint8_t, 13> header{};
        PutBigEndian(header.data(), static_cast<std::uint32_t>(width));
        PutBigEndian(header.data() + 4, static_cast<std::uint32_t>(height));
        // Eight bits a sample; deflate, adaptive filters and no interlacing are the
        // format's only methods, numbered 0.
        header[8] = 8;
        header[9] = channels == 3 ? ColourTypeRgb : ColourTypeRgba;
        if (!file_.Write(Signature.data(), Signature.size(), error_) ||
            !WriteChunk("IHDR", header.data(), header.size())) {
            return false;
        }
        // The capture is read back by tests and tools, not kept small: the fastest
        // compression level spends a fraction of the default's time for a somewhat larger
        // file, and the pixels are the same.
        if (deflateInit(&stream_, Z_BEST_SPEED) != Z_OK) return EncoderFailed("out of memory");
        deflating_ = true;
        const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
        try {
            deflated_.resize(DataChunkBytes);
            for (auto& filtered : filtered_) filtered.resize(rowBytes + 1);
            zeroRow_.assign(rowBytes, 0);
        } catch (const std::bad_alloc&) {
            return EncoderFailed("out of memory");
        }
        const std::uint8_t* above = nullptr;
        for (int row = 0; row < height; ++row) {
            const std::uint8_t* current = pixels + static_cast<std::size_t>(row) * rowBytes;
            const std::vector<std::uint8_t>& best = FilterRow(current, above, rowBytes, channels);
            if (!Deflate(best.data(), best.size(), Z_NO_FLUSH)) return false;
            above = current;
        }
        if (!Deflate(nullptr, 0, Z_FINISH)) return false;
        return WriteChunk("IEND", nullptr, 0);
    }

private:
    // Every filter of the row, and the one whose bytes, read as signed, sum to the least
    // in size: the usual choice, which keeps smooth pictures small.
    const std::vector<std::uint8_t>& FilterRow(const std::uint8_t* row, const std::uint8_t* above,
                                               std::size_t rowBytes, int channels) {
        const auto step = static_cast<std::size_t>(channels);
        // The first row has a row of zeros above it.
        if (above == nullptr) above = zeroRow_.data();
        // Each filter in a loop of its own, so that none branches on the filter per byte;
        // the first pixel of a row has zeros to its left.
        const auto apply = [&](std::size_t filter, auto predict) {
            std::uint8_t* out = filtered_[filter].data();
            out[0] = static_cast<std::uint8_t>(filter);
            unsigned long sum = 0;
            for (std::size_t index = 0; index < rowBytes; ++index) {
                const bool first = index < step;
                const int left = first ? 0 : row[index - step];
                const int upLeft = first ? 0 : above[index - step];
                const auto value = static_cast<std::uint8_t>(row[index] - predict(left, above[index], upLeft));
                out[index + 1] = value;
                sum += value < 128 ? value : 256u - value;
            }
            return sum;
        };
        const unsigned long sums[FilterCount] = {
            apply(FilterNone, [](int, int, int) { return 0; }),
            apply(FilterSub, [](int left, int, int) { return left; }),
            apply(FilterUp, [](int, int up, int) { return up; }),
            apply(FilterAverage, [](int left, int up, int) { return (left + up) / 2; }),
            apply(FilterPaeth, [](int left, int up, int upLeft) { return int{PaethPredictor(left, up, upLeft)}; }),
        };
        std::size_t best = FilterNone;
        for (std::size_t filter = FilterSub; filter < FilterCount; ++filter) {
            if (sums[filter] < sums[best]) best = filter;
        }
        return filtered_[best];
    }

    // Deflates the bytes, writing a data chunk each time the buffer fills, and the rest
    // at the finish.
    bool Deflate(const std::uint8_t* bytes, std::size_t size, int flush) {
        stream_.next_in = const_cast<Bytef*>(bytes);
        stream_.avail_in = static_cast<uInt>(size);
        for (;;) {
            stream_.next_out = deflated_.data() + pending_;
            stream_.avail_out = static_cast<uInt>(deflated_.size() - pending_);
            const int result = deflate(&stream_, flush);
            if (result == Z_STREAM_ERROR) return EncoderFailed("the compressor failed");
            pending_ = deflated_.size() - stream_.avail_out;
            const bool full = stream_.avail_out == 0;
            if (full || (result == Z_STREAM_END && pending_ > 0)) {
                if (!WriteChunk("IDAT", deflated_.data(), pending_)) return false;
                pending_ = 0;
            }
            if (result == Z_STREAM_END) return true;
            if (!full && stream_.avail_in == 0 && flush != Z_FINISH) return true;
        }
    }

    bool WriteChunk(const char* type, const std::uint8_t* data, std::size_t size) {
        std::array<std::uint8_t, 8> start{};
        PutBigEndian(start.data(), static_cast<std::uint32_t>(size));
        for (int index = 0; index < 4; ++index) start[4 + index] = static_cast<std::uint8_t>(type[index]);
        uLong crc = crc32(0, start.data() + 4, 4);
        if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
        std::array<std::uint8_t, 4> end{};
        PutBigEndian(end.data(), static_cast<std::uint32_t>(crc));
        return file_.Write(start.data(), start.size(), error_) && (size == 0 || file_.Write(data, size, error_)) &&
               file_.Write(end.data(), end.size(), error_);
    }

    bool EncoderFailed(const char* cause) {
        *error_ = file_.Name() + ": the picture could not be encoded (" + cause + ")";
        return false;
    }

    OutputFile& file_;
    std::string* error_;
    z_stream stream_{};
    bool deflating_ = false;
    std::vector<std::uint8_t> deflated_;
    std::size_t pending_ = 0;
    std::array<std::vector<std::uint8_t>, FilterCount> filtered_;
    std::vector<std::uint8_t> zeroRow_;
};

}  // namespace

bool EncodePng(OutputFile& file, int width, int height, PngLayout layout, const std::vector<std::uint8_t>& bytes,
               std::string* pError) {
    const int channels = layout == PngLayout::Rgb ? 3 : 4;
    if (width <= 0 || height <= 0 || width > LargestSide || height > LargestSide ||
        bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels) {
        *pError = file.Name() + ": the picture's size does not match its pixels";
        return false;
    }
    PngEncoder encoder(file, pError);
    return encoder.Encode(width, height, channels, bytes.data()) && file.Finish(pError);
}

bool WritePng(const std::string& path, int width, int height, PngLayout layout, const std::vector<std::uint8_t>& bytes,
              std::string* pError) {
    const std::unique_ptr<OutputFile> file = OutputFile::Create(path, pError);
    return file != nullptr && EncodePng(*file, width, height, layout, bytes, pError) && file->Commit(pError);
}
