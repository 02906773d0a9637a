// Starting a primitive's texel reuse.
#include "platform/softgpu/TexelReuse.h"

#include <new>

void TexelReuse::Start(const ReuseKey& key) {
    active_ = false;
    if (key.columns <= 0 || key.rows <= 0 || key.rows > RowLimit || std::int64_t{key.columns} * key.rows > TexelLimit) {
        return;
    }
    if (!texels_) {
        // Made at the first primitive that can keep its texels; without the memory
        // nothing is kept.
        texels_.reset(new (std::nothrow) std::uint32_t[TexelLimit]);
        rowFirst_.reset(new (std::nothrow) std::int32_t[RowLimit]);
        rowEnd_.reset(new (std::nothrow) std::int32_t[RowLimit]);
        if (!texels_ || !rowFirst_ || !rowEnd_) {
            texels_.reset();
            rowFirst_.reset();
            rowEnd_.reset();
            return;
        }
        key_ = ReuseKey{};
    }
    if (!(key == key_)) {
        key_ = key;
        for (std::int32_t row = 0; row < key.rows; ++row) rowFirst_[row] = rowEnd_[row] = 0;
    }
    active_ = true;
}
