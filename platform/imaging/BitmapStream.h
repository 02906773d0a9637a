// A BMP file's bytes in order, either all in memory or read from a descriptor a piece at
// a time, so that a file's pixels are never held whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/D3D8Types.h"
#include "platform/imaging/BitmapRefusal.h"

// Nothing is read at or past End(), where the data the header describes ends.
class BitmapStream {
public:
    // bytes[0, size), all in memory.
    BitmapStream(const BYTE* bytes, std::size_t size) : data_(bytes), available_(size), end_(size) {}
    // The regular file open on descriptor, fileSize bytes long, read from its start.
    BitmapStream(int descriptor, std::uint64_t fileSize) : descriptor_(descriptor), end_(fileSize) {}

    std::uint64_t End() const { return end_; }
    void SetEnd(std::uint64_t end) { end_ = end; }
    std::uint64_t Remaining() const { return end_ - position_; }

    // Makes the next count bytes, no more than Remaining(), readable at Data(). False
    // when the file gives fewer than it held when measured, or fails; Failure() says why.
    bool Fill(std::size_t count);
    const BYTE* Data() const { return data_; }
    void Advance(std::size_t count) {
        data_ += count;
        available_ -= count;
        position_ += count;
    }
    // Moves on to position, at or after the current one and no further than End().
    bool SkipTo(std::uint64_t position);

    // Why the latest Fill or SkipTo failed: ShrankWhileRead, Truncated (in memory), or
    // SystemRefused with the system's error number in SystemError().
    BitmapRefusal Failure() const { return failure_; }
    int SystemError() const { return systemError_; }

private:
    bool Fail(BitmapRefusal refusal, int systemError = 0) {
        failure_ = refusal;
        systemError_ = systemError;
        return false;
    }

    int descriptor_ = -1;
    std::vector<BYTE> buffer_;
    const BYTE* data_ = nullptr;
    std::size_t available_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t end_ = 0;
    BitmapRefusal failure_ = BitmapRefusal::None;
    int systemError_ = 0;
};
