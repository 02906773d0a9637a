// Writes 8-bit RGB or RGBA pictures as PNG files, with an encoder of its own over zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/OutputFile.h"

enum class PngLayout { Rgb, Rgba };

// Rows top first, each width * 3 (Rgb) or width * 4 (Rgba) bytes, packed, encoded into
// the file and finished; the caller commits it. False, with the reason in *pError (one
// line, nothing printed), when the sizes disagree or the file cannot be written.
bool EncodePng(OutputFile& file, int width, int height, PngLayout layout, const std::vector<std::uint8_t>& bytes,
               std::string* pError);

// The same into a file of its own, put in place when whole: a failure leaves whatever
// the name held before.
bool WritePng(const std::string& path, int width, int height, PngLayout layout, const std::vector<std::uint8_t>& bytes,
              std::string* pError);
