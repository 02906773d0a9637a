// Triangle coverage by edge functions in fixed point, solved per row for the first
// and last covered pixel, and attribute planes for the pipeline.
#include "platform/softgpu/Rasteriser.h"

#include <algorithm>
#include <cmath>

namespace {

bool UsablePosition(const RasterVertex& vertex) {
    return std::fabs(vertex.x) < GuardBandLimit && std::fabs(vertex.y) < GuardBandLimit;
}

bool UsableRhw(float rhw) {
    return std::isfinite(rhw) && rhw > 0.0f;
}

std::int64_t Snap(float coordinate) {
    return static_cast<std::int64_t>(std::floor(double{coordinate} * SubpixelOne + 0.5));
}

std::int64_t FloorDivide(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    if (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) --quotient;
    return quotient;
}

// One edge a -> b of a clockwise triangle: E(P) = dx (Py - Ya) - dy (Px - Xa) is
// positive inside. Pixels on a top edge (horizontal, triangle below) or a left edge
// (triangle to its right) count as inside; the bias excludes the others.
struct Edge {
    std::int64_t dx;
    std::int64_t dy;
    std::int64_t xa;
    std::int64_t ya;
    std::int64_t bias;
};

Edge MakeEdge(std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb) {
    const std::int64_t dx = xb - xa;
    const std::int64_t dy = yb - ya;
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    return Edge{dx, dy, xa, ya, topLeft ? 0 : 1};
}

// Narrows [first, last] to the pixels of row py on the inner side of the edge; false
// when none are.
bool ClipRowToEdge(const Edge& edge, std::int64_t py, std::int64_t& first, std::int64_t& last) {
    // E(px) = slope * px + offset >= 0, with pixel centres at whole coordinates.
    const std::int64_t slope = -edge.dy * SubpixelOne;
    const std::int64_t offset = edge.dx * (py * SubpixelOne - edge.ya) + edge.dy * edge.xa - edge.bias;
    if (slope > 0) {
        const std::int64_t from = -FloorDivide(offset, slope);
        if (from > first) first = from;
    } else if (slope < 0) {
        const std::int64_t to = FloorDivide(offset, -slope);
        if (to < last) last = to;
    } else if (offset < 0) {
        return false;
    }
    return first <= last;
}

// The plane through three values at the vertices, relative to vertex 0.
struct PlaneSolver {
    double ex1, ey1, ex2, ey2, determinant;

    AttributePlane Solve(double a0, double a1, double a2) const {
        const double da1 = a1 - a0;
        const double da2 = a2 - a0;
        return AttributePlane{a0, (da1 * ey2 - da2 * ey1) / determinant, (da2 * ex1 - da1 * ex2) / determinant};
    }
};

double Channel(std::uint32_t colour, int channel) {
    return double((colour >> (8 * channel)) & 0xFF);
}

void ShadeRows(const Edge (&edges)[3], std::int64_t minY, std::int64_t maxY, DrawPipeline& pipeline,
               const RenderTarget& target) {
    std::int64_t firstRow = -FloorDivide(-minY, SubpixelOne);
    std::int64_t lastRow = FloorDivide(maxY, SubpixelOne);
    if (firstRow < 0) firstRow = 0;
    if (lastRow > target.height - 1) lastRow = target.height - 1;
    for (std::int64_t py = firstRow; py <= lastRow; ++py) {
        std::int64_t first = 0;
        std::int64_t last = target.width - 1;
        if (!ClipRowToEdge(edges[0], py, first, last) || !ClipRowToEdge(edges[1], py, first, last) ||
            !ClipRowToEdge(edges[2], py, first, last)) {
            continue;
        }
        target.ShadeSpan(pipeline, static_cast<int>(first), static_cast<int>(py), static_cast<int>(last - first + 1));
    }
}

}  // namespace

namespace {

// A triangle ready to draw: its corners snapped and in clockwise order, and the planes of
// its attributes.
struct TriangleSetUp {
    std::int64_t x[3];
    std::int64_t y[3];
    PrimitivePlanes planes;
};

// False when the triangle is not drawn: a corner outside the guard band or with an
// unusable rhw, no area, or culled.
bool SetUpTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterVertex& flat,
                   D3DCULL cull, TriangleSetUp& triangle) {
    // The comparisons are false for NaN, so such vertices are skipped too.
    if (!UsablePosition(a) || !UsablePosition(b) || !UsablePosition(c)) return false;
    if (!UsableRhw(a.rhw) || !UsableRhw(b.rhw) || !UsableRhw(c.rhw)) return false;
    const RasterVertex* v[3] = {&a, &b, &c};
    std::int64_t(&x)[3] = triangle.x;
    std::int64_t(&y)[3] = triangle.y;
    for (int i = 0; i < 3; ++i) {
        x[i] = Snap(v[i]->x);
        y[i] = Snap(v[i]->y);
    }
    // Positive for triangles clockwise on screen (y grows downward).
    const std::int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (area == 0) return false;
    if ((cull == D3DCULL_CCW && area < 0) || (cull == D3DCULL_CW && area > 0)) return false;
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(x[1], x[2]);
        std::swap(y[1], y[2]);
    }

    PrimitivePlanes& planes = triangle.planes;
    planes.originX = double(x[0]) / SubpixelOne;
    planes.originY = double(y[0]) / SubpixelOne;
    planes.centreX = double(x[0] + x[1] + x[2]) / (3.0 * SubpixelOne);
    planes.centreY = double(y[0] + y[1] + y[2]) / (3.0 * SubpixelOne);
    planes.minX = double(std::min({x[0], x[1], x[2]})) / SubpixelOne;
    planes.minY = double(std::min({y[0], y[1], y[2]})) / SubpixelOne;
    planes.maxX = double(std::max({x[0], x[1], x[2]})) / SubpixelOne;
    planes.maxY = double(std::max({y[0], y[1], y[2]})) / SubpixelOne;
    PlaneSolver solver;
    solver.ex1 = double(x[1] - x[0]) / SubpixelOne;
    solver.ey1 = double(y[1] - y[0]) / SubpixelOne;
    solver.ex2 = double(x[2] - x[0]) / SubpixelOne;
    solver.ey2 = double(y[2] - y[0]) / SubpixelOne;
    solver.determinant = solver.ex1 * solver.ey2 - solver.ex2 * solver.ey1;
    // With equal rhw the perspective division cancels: affine interpolation is exact.
    planes.perspective = !(a.rhw == b.rhw && b.rhw == c.rhw);
    double weight[3] = {1.0, 1.0, 1.0};
    if (planes.perspective) {
        for (int i = 0; i < 3; ++i) weight[i] = v[i]->rhw;
        planes.rhw = solver.Solve(weight[0], weight[1], weight[2]);
    }
    const auto solve = [&](auto value) {
        return solver.Solve(value(*v[0]) * weight[0], value(*v[1]) * weight[1], value(*v[2]) * weight[2]);
    };
    for (int channel = 0; channel < ColourChannels; ++channel) {
        planes.diffuse[channel] = solve([channel](const RasterVertex& r) { return Channel(r.diffuse, channel); });
        planes.specular[channel] = solve([channel](const RasterVertex& r) { return Channel(r.specular, channel); });
    }
    for (int set = 0; set < CoordinateSets; ++set) {
        planes.u[set] = solve([set](const RasterVertex& r) { return double{r.u[set]}; });
        planes.v[set] = solve([set](const RasterVertex& r) { return double{r.v[set]}; });
    }
    planes.flatDiffuse = flat.diffuse;
    planes.flatSpecular = flat.specular;
    return true;
}

// The attributes at (x, y) in 1/256 pixels by the plane: what a pixel there would get.
double PlaneValueAt(const AttributePlane& plane, const PrimitivePlanes& planes, std::int64_t x, std::int64_t y) {
    return PlaneAt(plane, planes, double(x) / SubpixelOne, double(y) / SubpixelOne);
}

// The first pixel centre at or after a coordinate in 1/256 pixels.
std::int64_t FirstCentreFrom(std::int64_t coordinate) {
    return -FloorDivide(-coordinate, SubpixelOne);
}

}  // namespace

void DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterVertex& flat,
                  D3DCULL cull, DrawPipeline& pipeline, const RenderTarget& target) {
    TriangleSetUp triangle;
    if (!SetUpTriangle(a, b, c, flat, cull, triangle)) return;
    pipeline.BeginPrimitive(triangle.planes);

    const std::int64_t(&x)[3] = triangle.x;
    const std::int64_t(&y)[3] = triangle.y;
    const Edge edges[3] = {MakeEdge(x[0], y[0], x[1], y[1]), MakeEdge(x[1], y[1], x[2], y[2]),
                           MakeEdge(x[2], y[2], x[0], y[0])};
    std::int64_t minY = y[0];
    std::int64_t maxY = y[0];
    for (int i = 1; i < 3; ++i) {
        if (y[i] < minY) minY = y[i];
        if (y[i] > maxY) maxY = y[i];
    }
    ShadeRows(edges, minY, maxY, pipeline, target);
}

bool DrawStripRectangle(const RasterVertex (&corners)[4], D3DCULL cull, DrawPipeline& pipeline,
                        const RenderTarget& target) {
    for (const RasterVertex& corner : corners) {
        if (!UsablePosition(corner) || !UsableRhw(corner.rhw)) return false;
    }
    const RasterVertex& first = corners[0];
    const RasterVertex& second = corners[1];
    // With equal rhw the attributes are affine, and with equal flat colours (the first
    // triangle's are the first corner's, the second's the second corner's) both halves
    // shade alike.
    if (!(first.rhw == second.rhw && second.rhw == corners[2].rhw && corners[2].rhw == corners[3].rhw) ||
        first.diffuse != second.diffuse || first.specular != second.specular) {
        return false;
    }
    std::int64_t x[4];
    std::int64_t y[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = Snap(corners[i].x);
        y[i] = Snap(corners[i].y);
    }
    // The second and third corners are opposite ends of the shared diagonal; the first and
    // fourth are the rectangle's other two corners.
    const bool axisAligned = x[1] != x[2] && y[1] != y[2] &&
                             ((x[0] == x[1] && y[0] == y[2] && x[3] == x[2] && y[3] == y[1]) ||
                              (x[0] == x[2] && y[0] == y[1] && x[3] == x[1] && y[3] == y[2]));
    if (!axisAligned) return false;
    // Both triangles wind alike, so the first one's culling is the second's too.
    TriangleSetUp triangle;
    if (!SetUpTriangle(first, second, corners[2], first, cull, triangle)) return true;
    // The fourth corner's attributes must lie on the first triangle's planes: then its
    // planes are the second triangle's too.
    const PrimitivePlanes& planes = triangle.planes;
    const RasterVertex& fourth = corners[3];
    bool onPlanes = true;
    for (int channel = 0; channel < ColourChannels; ++channel) {
        onPlanes = onPlanes &&
                   PlaneValueAt(planes.diffuse[channel], planes, x[3], y[3]) == Channel(fourth.diffuse, channel) &&
                   PlaneValueAt(planes.specular[channel], planes, x[3], y[3]) == Channel(fourth.specular, channel);
    }
    for (int set = 0; set < CoordinateSets; ++set) {
        onPlanes = onPlanes && PlaneValueAt(planes.u[set], planes, x[3], y[3]) == double{fourth.u[set]} &&
                   PlaneValueAt(planes.v[set], planes, x[3], y[3]) == double{fourth.v[set]};
    }
    if (!onPlanes) return false;

    // Left and top edges hold their pixels, right and bottom ones do not.
    const std::int64_t firstColumn = std::max<std::int64_t>(FirstCentreFrom(std::min(x[1], x[2])), 0);
    const std::int64_t lastColumn = std::min<std::int64_t>(FirstCentreFrom(std::max(x[1], x[2])) - 1, target.width - 1);
    const std::int64_t firstRow = std::max<std::int64_t>(FirstCentreFrom(std::min(y[1], y[2])), 0);
    const std::int64_t lastRow = std::min<std::int64_t>(FirstCentreFrom(std::max(y[1], y[2])) - 1, target.height - 1);
    if (firstColumn > lastColumn || firstRow > lastRow) return true;
    pipeline.BeginPrimitive(planes);
    const int column = static_cast<int>(firstColumn);
    const int count = static_cast<int>(lastColumn - firstColumn + 1);
    for (std::int64_t row = firstRow; row <= lastRow; ++row) {
        target.ShadeSpan(pipeline, column, static_cast<int>(row), count);
    }
    return true;
}

void DrawPoint(const RasterVertex& vertex, float size, DrawPipeline& pipeline, const RenderTarget& target) {
    if (!UsablePosition(vertex) || !UsableRhw(vertex.rhw)) return;
    const double half = double{size} / 2.0;
    double left = std::ceil(double{vertex.x} - half);
    double top = std::ceil(double{vertex.y} - half);
    double right = std::ceil(double{vertex.x} + half) - 1.0;
    double bottom = std::ceil(double{vertex.y} + half) - 1.0;
    left = left > 0.0 ? left : 0.0;
    top = top > 0.0 ? top : 0.0;
    right = right < target.width - 1 ? right : target.width - 1;
    bottom = bottom < target.height - 1 ? bottom : target.height - 1;
    if (left > right || top > bottom) return;
    PrimitivePlanes planes;
    planes.originX = left;
    planes.originY = top;
    planes.centreX = left;
    planes.centreY = top;
    planes.minX = left;
    planes.minY = top;
    planes.maxX = right;
    planes.maxY = bottom;
    // Every pixel of the point takes the vertex's colours and coordinates.
    for (int channel = 0; channel < ColourChannels; ++channel) {
        planes.diffuse[channel].atOrigin = Channel(vertex.diffuse, channel);
        planes.specular[channel].atOrigin = Channel(vertex.specular, channel);
    }
    for (int set = 0; set < CoordinateSets; ++set) {
        planes.u[set].atOrigin = vertex.u[set];
        planes.v[set].atOrigin = vertex.v[set];
    }
    planes.flatDiffuse = vertex.diffuse;
    planes.flatSpecular = vertex.specular;
    pipeline.BeginPrimitive(planes);
    const int column = static_cast<int>(left);
    const int count = static_cast<int>(right) - column + 1;
    for (int row = static_cast<int>(top); row <= static_cast<int>(bottom); ++row) {
        target.ShadeSpan(pipeline, column, row, count);
    }
}
