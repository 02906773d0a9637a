// Vector arithmetic in single precision with double intermediates, colour packing and
// the memory copy.
#include "gfx/Helpers.h"

#include <cmath>
#include <cstring>

#include "common/ResultError.h"

// Does vector, colour and memory work in free functions that keep no state between calls. Both
// length functions share one double-precision helper, and both colour functions pass each channel
// through one range check before packing.
void Vec3Subtract(Vector3& out, const Vector3& a, const Vector3& b) {
    out = Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

void Vec3Cross(Vector3& out, const Vector3& a, const Vector3& b) {
    // Built into a temporary first: out may alias a or b.
    const Vector3 cross{
        static_cast<float>(double{a.y} * b.z - double{a.z} * b.y),
        static_cast<float>(double{a.z} * b.x - double{a.x} * b.z),
        static_cast<float>(double{a.x} * b.y - double{a.y} * b.x),
    };
    out = cross;
}

namespace {

// Squares of floats neither overflow nor vanish in double, so (1e30, 0, 0) gives 1e30 rather than
// infinity.
double LengthOf(const Vector3& v) {
    return std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z);
}

int CheckedChannel(int value) {
    if (value < 0 || value > 255) throw ResultError(ERR_CONVERSION_OVERFLOW, "colour channel");
    return value;
}

}  // namespace

void Vec3Normalize(Vector3& out, const Vector3& v) {
    const double length = LengthOf(v);
    // The exact test is enough, as only a zero vector has length 0; dividing by it would give NaN.
    if (length == 0.0) {
        out = Vector3{};
        return;
    }
    out = Vector3{static_cast<float>(v.x / length), static_cast<float>(v.y / length), static_cast<float>(v.z / length)};
}

float Vec3Length(const Vector3& v) { return static_cast<float>(LengthOf(v)); }

ColourWord ColourARGB(int alpha, int red, int green, int blue) {
    // For example, (255, 16, 32, 48) packs to 0xFF102030.
    return (ColourWord(CheckedChannel(alpha)) << 24) | (ColourWord(CheckedChannel(red)) << 16) |
           (ColourWord(CheckedChannel(green)) << 8) | ColourWord(CheckedChannel(blue));
}

ColourWord ColourRGB(int red, int green, int blue) { return ColourARGB(255, red, green, blue); }

void CopyMemoryBlock(void* destination, const void* source, std::size_t count) {
    // memcpy needs valid pointers even for zero bytes, so the test lets an empty copy pass null.
    if (count != 0) std::memcpy(destination, source, count);
}
