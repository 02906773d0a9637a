// Vertex formats and their fields: the layout of a format code and one vertex read by it.
#include "platform/softgpu/VertexDecoding.h"

#include <cstring>

namespace {

// A format with a bit outside this mask is refused, for instance a normal, a point size or
// coordinate sets that aren't two floats each.
constexpr DWORD AcceptedFormatBits = D3DFVF_POSITION_MASK | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;

// Copies the bytes because a vertex may start at any alignment, where reading through a cast
// pointer would be undefined.
float ReadFloat(const std::uint8_t* bytes) {
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::uint32_t ReadWord(const std::uint8_t* bytes) {
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

// On false, *layout keeps its old contents.
bool LayoutOfVertexFormat(DWORD fvf, VertexLayout* layout) {
    if ((fvf & ~AcceptedFormatBits) != 0 || (fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW) return false;
    const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field is four bits wide and can say 15; this bound keeps ReadVertex inside the u
    // and v arrays.
    if (sets > CoordinateSets) return false;
    VertexLayout made;
    UINT offset = 4 * sizeof(float);
    made.hasDiffuse = (fvf & D3DFVF_DIFFUSE) != 0;
    if (made.hasDiffuse) {
        made.diffuseOffset = offset;
        offset += 4;
    }
    made.hasSpecular = (fvf & D3DFVF_SPECULAR) != 0;
    if (made.hasSpecular) {
        made.specularOffset = offset;
        offset += 4;
    }
    made.coordinatesOffset = offset;
    made.coordinateSets = sets;
    // With diffuse, no specular and two sets: coordinates start at 20 and the size is 20 + 16 =
    // 36.
    made.size = offset + sets * 2 * sizeof(float);
    *layout = made;
    return true;
}

// bytes must hold at least layout.size bytes.
RasterVertex ReadVertex(const VertexLayout& layout, const std::uint8_t* bytes) {
    RasterVertex vertex{};
    vertex.x = ReadFloat(bytes);
    vertex.y = ReadFloat(bytes + 4);
    // Skips z at offset 8, which RasterVertex doesn't keep.
    vertex.rhw = ReadFloat(bytes + 12);
    vertex.diffuse = layout.hasDiffuse ? ReadWord(bytes + layout.diffuseOffset) : 0xFFFFFFFFu;
    vertex.specular = layout.hasSpecular ? ReadWord(bytes + layout.specularOffset) : 0u;
    for (UINT set = 0; set < layout.coordinateSets; ++set) {
        vertex.u[set] = ReadFloat(bytes + layout.coordinatesOffset + 8 * set);
        vertex.v[set] = ReadFloat(bytes + layout.coordinatesOffset + 8 * set + 4);
    }
    return vertex;
}
