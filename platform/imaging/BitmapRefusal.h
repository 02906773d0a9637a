// Why the BMP decoder refuses a file, one value per refusal, and the words that the
// texture tool's failure cause gives for each (the table of reasons in docs/troubleshooting.md).
#pragma once

#include <cstdint>
#include <string>

enum class BitmapRefusal : std::uint8_t {
    // The file passes.
    None,
    // The system refused to open, measure, seek in or read the file; its error number
    // says why ("no such file", "permission denied").
    SystemRefused,
    // The name is no ordinary file, or the file is of no size the decoder reads.
    Directory,
    Fifo,
    NotRegularFile,
    EmptyFile,
    TooLargeFile,
    // The headers.
    NotBitmap,
    Truncated,
    UnsupportedHeader,
    UnsupportedFormat,
    DamagedHeader,
    SidesTooLong,
    TooManyTexels,
    OffsetPastEnd,
    // The pixels.
    DamagedPixels,
    LongerThanStated,
    // A file that gave fewer bytes than it held when measured: it shrank while read.
    // The last value: the table of words is checked up to it.
    ShrankWhileRead,
};

// The words for a refusal; systemError (an errno value) gives those of SystemRefused, in
// the decoder's own words where it has them and the system's otherwise.
std::string BitmapRefusalWords(BitmapRefusal refusal, int systemError = 0);
