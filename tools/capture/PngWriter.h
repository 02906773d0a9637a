// Writes 8-bit RGB or RGBA pictures as PNG files through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class PngLayout { Rgb, Rgba };

// Rows top first, each width * 3 (Rgb) or width * 4 (Rgba) bytes, packed. False, with the
// reason in *pError (one line, nothing printed), when the sizes disagree or the file
// cannot be written; a partly written file is removed.
bool WritePng(const std::string& path, int width, int height, PngLayout layout, const std::vector<std::uint8_t>& bytes,
              std::string* pError);

// Takes back a picture WritePng wrote, where the name is a regular file: a device or a
// pipe it may stand for stays.
void RemoveWrittenPng(const std::string& path);
