// The plain vector, colour and memory helpers the platform library supplies. None
// returns a result code.
#pragma once

#include <cstddef>

#include "common/ColourWord.h"
#include "common/Vector3.h"

// out := a - b, component by component.
void Vec3Subtract(Vector3& out, const Vector3& a, const Vector3& b);
// out := a x b = (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x).
void Vec3Cross(Vector3& out, const Vector3& a, const Vector3& b);
// out := v divided by its length; out may be v itself. A zero vector stays zero.
void Vec3Normalize(Vector3& out, const Vector3& v);
// sqrt(x^2 + y^2 + z^2) as a single.
float Vec3Length(const Vector3& v);

// alpha * 2^24 + red * 2^16 + green * 2^8 + blue. Each channel must be 0..255; a value
// outside that range raises an overflow error rather than spill into its neighbour.
ColourWord ColourARGB(int alpha, int red, int green, int blue);
// A colour with those red, green and blue bytes and an alpha byte of 0xFF.
ColourWord ColourRGB(int red, int green, int blue);

// Copies count bytes from source to destination; the two must not overlap.
void CopyMemoryBlock(void* destination, const void* source, std::size_t count);
