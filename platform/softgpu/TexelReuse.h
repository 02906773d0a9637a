// A sampler's filtered texels, kept from primitive to primitive: where a primitive
// samples the same texture level with the same contents, filter, address modes and
// texel positions over the same box as the one before, the pixels that one filtered are
// read back instead of filtered again. Affine primitives of one level only.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/softgpu/SoftTexture.h"
#include "platform/softgpu/TexelPositions.h"

// A texel position x = u * size - 0.5 as a fixed-point plane over the primitive,
// relative to a whole pixel near its corner.
struct PositionPlane {
    std::int64_t atBase = 0;
    std::int64_t perX = 0;
    std::int64_t perY = 0;

    bool operator==(const PositionPlane&) const = default;
};

// What the kept texels were filtered from, and the box of pixels kept, from the
// primitive's base pixel.
struct ReuseKey {
    const SoftTexture* texture = nullptr;
    std::uint64_t contentsVersion = 0;
    SampleFunction sample = nullptr;
    SamplerSource source{};
    PositionPlane x;
    PositionPlane y;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t columns = 0;
    std::int32_t rows = 0;

    bool operator==(const ReuseKey&) const = default;
};

class TexelReuse {
public:
    // The largest box kept, in pixels and in rows: a quarter of a million texels a sampler.
    static constexpr std::int64_t TexelLimit = std::int64_t{1} << 18;
    static constexpr std::int64_t RowLimit = 4096;

    // Starts a primitive: keeps texels for it when key's box is within the limits (and
    // the memory, made at the first such primitive, is there), forgetting what was kept
    // unless key is the last one's. Stop() starts a primitive that keeps nothing.
    void Start(const ReuseKey& key);
    void Stop() { active_ = false; }

    // A span's texels: read back where the box holds them already; otherwise sampled by
    // sample(out), which returns where it put them, and kept inside the box.
    template <class Sample>
    const std::uint32_t* Texels(int x, int y, int count, Sample sample);

private:
    bool active_ = false;
    ReuseKey key_;
    std::unique_ptr<std::uint32_t[]> texels_;
    // The columns [first, end) of each row of the box that hold filtered texels.
    std::unique_ptr<std::int32_t[]> rowFirst_;
    std::unique_ptr<std::int32_t[]> rowEnd_;
};

template <class Sample>
inline const std::uint32_t* TexelReuse::Texels(int x, int y, int count, Sample sample) {
    const std::int32_t row = y - key_.top;
    const std::int32_t column = x - key_.left;
    if (!active_ || row < 0 || row >= key_.rows || column < 0 || column + count > key_.columns) return sample();
    std::uint32_t* kept = texels_.get() + std::size_t(row) * key_.columns + column;
    std::int32_t& first = rowFirst_[row];
    std::int32_t& end = rowEnd_[row];
    if (first <= column && column + count <= end) return kept;
    const std::uint32_t* sampled = sample();
    std::memcpy(kept, sampled, std::size_t(count) * sizeof *kept);
    // The row now holds this span too: joined with what it held where the two touch, in
    // its place otherwise.
    if (first < end && column <= end && column + count >= first) {
        first = first < column ? first : column;
        end = end > column + count ? end : column + count;
    } else {
        first = column;
        end = column + count;
    }
    return sampled;
}
