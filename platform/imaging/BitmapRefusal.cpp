// The words of the BMP decoder's refusals: one table for the decoder's own, one for the
// system errors it names in its own words.
#include "platform/imaging/BitmapRefusal.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "common/RefusalTable.h"
#include "platform/imaging/Image.h"

namespace {

constexpr std::uint64_t BytesPerMebibyte = std::uint64_t{1} << 20;

constexpr RefusalWords<BitmapRefusal> RefusalTable[] = {
    {BitmapRefusal::Directory, "a directory"},
    {BitmapRefusal::Fifo, "a FIFO"},
    {BitmapRefusal::NotRegularFile, "not a regular file"},
    {BitmapRefusal::EmptyFile, "empty file"},
    {BitmapRefusal::TooLargeFile, "file too large"},
    {BitmapRefusal::NotBitmap, "not a BMP picture"},
    {BitmapRefusal::Truncated, "truncated"},
    {BitmapRefusal::UnsupportedHeader, "unsupported BMP header"},
    {BitmapRefusal::UnsupportedFormat, "unsupported BMP pixel format"},
    {BitmapRefusal::DamagedHeader, "damaged BMP header"},
    {BitmapRefusal::SidesTooLong, "image larger than {} × {}", MaxImageSide},
    {BitmapRefusal::TooManyTexels, "image larger than {} MiB of texels", MaxImageBytes / BytesPerMebibyte},
    {BitmapRefusal::OffsetPastEnd, "pixel data offset past the end of the file"},
    {BitmapRefusal::DamagedPixels, "damaged pixel data"},
    {BitmapRefusal::LongerThanStated, "pixel data longer than its stated size"},
    // A file cut short while it was read is as short as one cut short before.
    {BitmapRefusal::ShrankWhileRead, "truncated"},
};

// Every refusal after SystemRefused, whose words come from the system, has its own.
static_assert(TableCoversAfter(RefusalTable, BitmapRefusal::SystemRefused, BitmapRefusal::ShrankWhileRead),
              "a refusal without words in RefusalTable");

struct SystemErrorWords {
    int error;
    const char* words;
};

constexpr SystemErrorWords SystemErrorTable[] = {
    {ENOENT, "no such file"},
    {EACCES, "permission denied"},
    {EPERM, "permission denied"},
    {ENOTDIR, "a folder on its path is not a folder"},
    {ENAMETOOLONG, "path too long"},
};

// The system's reason for a failed open, fstat, seek or read, in the tool's words where
// it has its own; otherwise the system's, starting in lower case.
std::string SystemCause(int error) {
    for (const SystemErrorWords& entry : SystemErrorTable) {
        if (entry.error == error) return entry.words;
    }
    std::string text = std::strerror(error);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

std::string BitmapRefusalWords(BitmapRefusal refusal, int systemError) {
    if (refusal == BitmapRefusal::SystemRefused) return SystemCause(systemError);
    return WordsFromTable(RefusalTable, refusal);
}
