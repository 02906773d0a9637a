// Run-length BMP rows: the eight- and four-bit streams of runs, literals, row ends and
// moves, checked as they are walked, gathered into rows that go out bottom first.
#include <algorithm>

#include "platform/imaging/BitmapPixels.h"

namespace {

// Walks a run-length stream and checks it: every texel it sets lies inside the image,
// every index inside the palette, and it closes with the end-of-bitmap code before its
// data ends. Rows count up from the bottom of the image. Each texel the stream sets goes
// to put(x, y, index) once the run or literal that holds it has passed its checks.
// None for a sound stream, else the refusal it meets (or the stream's own failure).
template <typename PutTexel>
BitmapRefusal WalkRunLengthPixels(BitmapStream& stream, const BitmapHeader& header, PutTexel put) {
    const bool fourBit = header.compression == CompressionRle4;
    const std::uint64_t width = header.width;
    const std::uint64_t height = header.height;
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    const auto indexIsSound = [&header](UINT index) { return index < header.paletteEntries; };
    const auto runFits = [&](std::uint64_t count) { return y < height && x + count <= width; };
    const auto putRow = [&](UINT count, auto indexAt) {
        for (UINT i = 0; i < count; ++i) put(static_cast<UINT>(x + i), static_cast<UINT>(y), indexAt(i));
        x += count;
    };

    while (stream.Remaining() >= 2) {
        if (!stream.Fill(2)) return stream.Failure();
        const UINT count = stream.Data()[0];
        const UINT value = stream.Data()[1];
        stream.Advance(2);
        if (count > 0) {
            // A run repeats one index, or alternates two (high nibble first) in four-bit streams.
            if (!runFits(count)) return BitmapRefusal::DamagedPixels;
            if (fourBit) {
                if (!indexIsSound(value >> 4) || (count > 1 && !indexIsSound(value & 0x0F)))
                    return BitmapRefusal::DamagedPixels;
            } else if (!indexIsSound(value)) {
                return BitmapRefusal::DamagedPixels;
            }
            putRow(count, [&](UINT i) { return fourBit ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value; });
            continue;
        }
        switch (value) {
            case 0:  // end of row
                x = 0;
                ++y;
                if (y > height) return BitmapRefusal::DamagedPixels;
                break;
            case 1:  // end of bitmap
                return BitmapRefusal::None;
            case 2:  // move right and up
                if (stream.Remaining() < 2) return BitmapRefusal::Truncated;
                if (!stream.Fill(2)) return stream.Failure();
                x += stream.Data()[0];
                y += stream.Data()[1];
                stream.Advance(2);
                if (x > width || y > height) return BitmapRefusal::DamagedPixels;
                break;
            default: {
                // Literal indices, padded to an even number of bytes.
                const std::size_t dataBytes = fourBit ? (value + 1) / 2 : value;
                const std::size_t paddedBytes = (dataBytes + 1) / 2 * 2;
                if (stream.Remaining() < paddedBytes) return BitmapRefusal::Truncated;
                if (!runFits(value)) return BitmapRefusal::DamagedPixels;
                if (!stream.Fill(paddedBytes)) return stream.Failure();
                const BYTE* literal = stream.Data();
                const auto indexAt = [&](UINT i) -> UINT {
                    const BYTE packed = literal[fourBit ? i / 2 : i];
                    return fourBit ? (i % 2 == 0 ? packed >> 4 : packed & 0x0F) : packed;
                };
                for (UINT i = 0; i < value; ++i) {
                    if (!indexIsSound(indexAt(i))) return BitmapRefusal::DamagedPixels;
                }
                putRow(value, indexAt);
                stream.Advance(paddedBytes);
                break;
            }
        }
    }
    return BitmapRefusal::Truncated;
}

// Gathers the texels a run-length stream sets into rows, the bottom row first, and sends
// each once the stream has moved above it; texels the stream skips keep palette entry 0.
class RunLengthRows {
public:
    RunLengthRows(const BitmapHeader& header, const std::vector<std::uint32_t>& palette, RowOutput& output)
        : height_(header.height), width_(header.width), palette_(palette), output_(output) {
        Blank();
    }

    // Texel x of row y, counted from the bottom; rows come in order, never back.
    void Put(UINT x, UINT y, UINT index) {
        SendBelow(y);
        output_.Texels()[x] = palette_[index];
    }

    // Sends every row below `row` (counted from the bottom) not sent yet.
    void SendBelow(UINT row) {
        for (; sent_ < std::min(row, height_); ++sent_) {
            output_.Send(height_ - 1 - sent_);
            Blank();
        }
    }

private:
    void Blank() { std::fill_n(output_.Texels(), width_, palette_[0]); }

    UINT height_;
    UINT width_;
    const std::vector<std::uint32_t>& palette_;
    RowOutput& output_;
    UINT sent_ = 0;
};

}  // namespace

BitmapRefusal DecodeRunLengthRows(BitmapStream& stream, const BitmapHeader& header,
                                  const std::vector<std::uint32_t>& palette, ImageRowSink& sink) {
    sink.BeginRows(header.width, header.height);
    RowOutput output(header, sink);
    RunLengthRows rows(header, palette, output);
    const BitmapRefusal refused =
        WalkRunLengthPixels(stream, header, [&rows](UINT x, UINT y, UINT index) { rows.Put(x, y, index); });
    if (refused == BitmapRefusal::None) rows.SendBelow(header.height);
    return refused;
}
