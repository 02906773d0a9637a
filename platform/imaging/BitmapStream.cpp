// Streaming a BMP file: reads through interruptions and short reads, a piece at a time,
// never past the end the header gives.
#include "platform/imaging/BitmapStream.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Reads up to `count` bytes at the file's current position into `into`, through
// interruptions and short reads. Gives the number read (fewer at the file's end), or -1
// with errno set.
long long ReadFully(int descriptor, BYTE* into, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = read(descriptor, into + filled, count - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(filled);
}

// A file read this much at a time holds no more than this of it at once: one row of the
// widest picture allowed (16384 texels of 32 bits), or many short rows and codes.
constexpr std::size_t ReadPieceBytes = std::size_t{64} << 10;

}  // namespace

bool BitmapStream::Fill(std::size_t count) {
    if (available_ >= count) return true;
    if (descriptor_ < 0) return Fail(BitmapRefusal::Truncated);
    // The unread bytes move to the front, and as many follow as fit, up to End().
    if (buffer_.size() < std::max(count, ReadPieceBytes)) {
        std::vector<BYTE> larger(std::max(count, ReadPieceBytes));
        std::copy_n(data_, available_, larger.data());
        buffer_.swap(larger);
    } else {
        std::memmove(buffer_.data(), data_, available_);
    }
    data_ = buffer_.data();
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - available_, Remaining() - available_));
    const long long got = ReadFully(descriptor_, buffer_.data() + available_, wanted);
    if (got < 0) return Fail(BitmapRefusal::SystemRefused, errno);
    available_ += static_cast<std::size_t>(got);
    // A file that shrank since it was measured is short of what it said it held.
    return available_ >= count || Fail(BitmapRefusal::ShrankWhileRead);
}

bool BitmapStream::SkipTo(std::uint64_t position) {
    if (position - position_ <= available_) {
        Advance(static_cast<std::size_t>(position - position_));
        return true;
    }
    if (lseek(descriptor_, static_cast<off_t>(position), SEEK_SET) < 0) {
        return Fail(BitmapRefusal::SystemRefused, errno);
    }
    available_ = 0;
    position_ = position;
    return true;
}
