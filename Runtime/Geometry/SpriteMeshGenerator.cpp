// Sprite outlines from pixel alpha (see SpriteMeshGenerator.h).
//
// Sections: masks; contour tracing and interior inversion; paths
// (smoothing, bounds, simplification by area or by splitting, clipping);
// the generator (shape, optimised paths, triangulation, bounds).
#include "Runtime/Geometry/SpriteMeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>

#include "External/libtess2/Tessellator.h"

namespace
{
// Signed: positive when b lies to the left of a with y up, and twice the area of the triangle the
// two span. The convexity and cost code below rests on this sign.
float Cross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

float Length(const Vector2f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Within ten units in the last place of target.
bool WithinTenUlps(float value, float target)
{
    // Exact equality is taken first. Around zero the ten steps are denormals, so there the test is
    // almost an exact comparison, not a tolerance such as 1e-5. NaN gives false.
    if (value == target)
        return true;
    float low = target, high = target;
    for (int i = 0; i < 10; ++i)
    {
        low = std::nextafter(low, -std::numeric_limits<float>::infinity());
        high = std::nextafter(high, std::numeric_limits<float>::infinity());
    }
    return value >= low && value <= high;
}

// Distance from p to the segment a-b, the projection clamped to it.
float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab = b - a;
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
    float t = 0.0f;
    // A segment of zero length leaves t at 0, so the result is the distance to a and nothing is
    // divided by zero.
    if (lengthSquared > 0.0f)
        t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared, 0.0f, 1.0f);
    return Length(p - (a + ab * t));
}

// X(a, b, c) = cross(c - b, a - b).
float X(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    return Cross(c - b, a - b);
}

// The neighbours in tracing order: W, SW, S, SE, E, NE, N, NW.
const int kNeighbourX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// With y up this order runs counter-clockwise, which makes contour() walk outer boundaries
// counter-clockwise with positive area. NeighbourIndex() and the modulo arithmetic in contour()
// depend on the order of both tables together.
const int kNeighbourY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

int NeighbourIndex(int dx, int dy)
{
    for (int k = 0; k < 8; ++k)
        if (kNeighbourX[k] == dx && kNeighbourY[k] == dy)
            return k;
    // Offsets outside the tables count as W. contour() passes only the offset of an adjacent
    // previous corner, and its first step uses W itself.
    return 0;
}

// Direction code of a difference: NW 0, W 1, SW 2, S 3, SE 4, E 5, NE 6,
// N 7; -1 for no difference.
int DirectionCode(const Vector2f& d)
{
    // Only the signs count, so a difference of any length maps to one of eight codes; (1, 0) gives
    // kCodes[2][1] = 5. Adjacent codes are 45 degrees apart, which opt() relies on when it
    // compares them modulo 8.
    const int sx = d.x < 0 ? -1 : (d.x > 0 ? 1 : 0);
    const int sy = d.y < 0 ? -1 : (d.y > 0 ? 1 : 0);
    static const int kCodes[3][3] = {{2, 1, 0}, {3, -1, 7}, {4, 5, 6}};  // [sx + 1][sy + 1]
    return kCodes[sx + 1][sy + 1];
}

// Keeps the end of the stretch start..end (unwrapped indices into the n
// points) when no point strays from its chord by more than half the
// chord's larger axis; else fits start..farthest and goes on from there.
void FitStretch(const std::vector<SpriteMeshGenerator::vertex>& points, int start, int end, std::vector<int>& kept)
{
    const int n = static_cast<int>(points.size());
    const auto at = [&](int index) -> const Vector2f& { return points[index % n].p; };
    while (true)
    {
        // Only the end is stored, here and below, because the start was already stored as the end
        // of the stretch before it. Storing both would duplicate every break point.
        if (end == start || end == start + 1)
        {
            kept.push_back(end % n);
            return;
        }
        const Vector2f chord = at(end) - at(start);
        int farthest = start;
        double largest = -1.0;
        for (int k = start; k <= end; ++k)
        {
            const Vector2f d = at(k) - at(start);
            // The cross product is the distance from the chord times the chord's length. Comparing
            // it with half the larger axis avoids a square root: for chord (10, 0) a point one
            // unit off gives 10 against a limit of 5 and splits the stretch.
            const double value = std::fabs(double(chord.x) * d.y - double(chord.y) * d.x);
            if (value > largest)
            {
                largest = value;
                farthest = k;
            }
        }
        const double limit = 0.5 * std::max(std::fabs(double(chord.x)), std::fabs(double(chord.y)));
        // A farthest point at either end could not shorten the stretch, so it ends the fit as
        // well. Without that test the split could repeat forever.
        if (static_cast<float>(largest) <= static_cast<float>(limit) || farthest == start || farthest == end)
        {
            kept.push_back(end % n);
            return;
        }
        // The first part is fitted by recursion and the second by the loop, so indices are added
        // to kept in path order.
        FitStretch(points, start, farthest, kept);
        start = farthest;
    }
}
} // namespace

// --- masks ---

SpriteMeshGenerator::mask::mask(int width, int height)
    : m_Width(std::max(width, 0)), m_Height(std::max(height, 0)),
      m_Bits((static_cast<size_t>(m_Width) * m_Height + 31) / 32, 0u)
{
}

// Bits stand for pixel corners, not pixels, hence one more column and row than the image has. With
// no pixels or an empty size the mask stays clear and contour() finds nothing.
SpriteMeshGenerator::mask::mask(const ColorRGBA32* pixels, int width, int height, uint8_t alphaTolerance,
                                unsigned extrude)
    : mask(width + 1, height + 1)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<uint8_t> solid(count);
    for (size_t i = 0; i < count; ++i)
        solid[i] = pixels[i].a > alphaTolerance ? 1 : 0;
    if (extrude > 0)
    {
        // City-block distance to the nearest solid pixel, two passes.
        std::vector<int> distance(count);
        // width + height exceeds any distance within the image, so it serves as infinity: in a 4
        // by 3 image the largest real distance is 3 + 2 = 5, below 7.
        for (size_t i = 0; i < count; ++i)
            distance[i] = solid[i] ? 0 : width + height;
        // This pass carries distances from lower y and lower x, and the next one from the other
        // two sides. Both are needed, in opposite scan orders, for a distance to travel in every
        // direction.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                int& d = distance[static_cast<size_t>(y) * width + x];
                if (y > 0)
                    d = std::min(d, distance[static_cast<size_t>(y - 1) * width + x] + 1);
                if (x > 0)
                    d = std::min(d, distance[static_cast<size_t>(y) * width + x - 1] + 1);
            }
        for (int y = height - 1; y >= 0; --y)
            for (int x = width - 1; x >= 0; --x)
            {
                int& d = distance[static_cast<size_t>(y) * width + x];
                if (y + 1 < height)
                    d = std::min(d, distance[static_cast<size_t>(y + 1) * width + x] + 1);
                if (x + 1 < width)
                    d = std::min(d, distance[static_cast<size_t>(y) * width + x + 1] + 1);
            }
        for (size_t i = 0; i < count; ++i)
            if (static_cast<unsigned>(distance[i]) <= extrude)
                solid[i] = 1;
    }
    // A single solid pixel becomes a 2 by 2 block of corners, whose traced outline has area 1.
    // Solid pixels with one clear pixel between them end up with adjacent corners, so a gap or
    // hole one pixel wide disappears here.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (solid[static_cast<size_t>(y) * width + x])
            {
                set(x, y);
                set(x + 1, y);
                set(x, y + 1);
                set(x + 1, y + 1);
            }
}

// Corners outside the mask read as clear, which lets contour() probe all eight neighbours at the
// border without range checks of its own.
bool SpriteMeshGenerator::mask::tst(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return false;
    // Rows follow each other without padding, so a row can start in the middle of a word. With
    // width 40, corner (3, 2) is bit 83: word 2, bit 19.
    const size_t bit = static_cast<size_t>(y) * m_Width + x;
    return (m_Bits[bit / 32] >> (bit % 32)) & 1u;
}

void SpriteMeshGenerator::mask::set(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t bit = static_cast<size_t>(y) * m_Width + x;
    m_Bits[bit / 32] |= 1u << (bit % 32);
}

// Toggling lets invmask() fill by parity: a corner covered by two spans returns to its former
// state.
void SpriteMeshGenerator::mask::inv(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t bit = static_cast<size_t>(y) * m_Width + x;
    m_Bits[bit / 32] ^= 1u << (bit % 32);
}

void SpriteMeshGenerator::mask::rst(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    const size_t bit = static_cast<size_t>(y) * m_Width + x;
    m_Bits[bit / 32] &= ~(1u << (bit % 32));
}

// --- contour tracing ---

bool SpriteMeshGenerator::contour(mask& tracing, const mask& reference, std::vector<vertex>& out, int& sign,
                                  float& area)
{
    for (;;)
    {
        // The scan takes the lowest row first and the leftmost corner within it. So the corners
        // below the start and the one to its west are clear, and the walk may pretend it arrived
        // from the west.
        int startX = -1, startY = -1;
        for (int y = 0; y < tracing.GetHeight() && startX < 0; ++y)
            for (int x = 0; x < tracing.GetWidth(); ++x)
                if (tracing.tst(x, y))
                {
                    startX = x;
                    startY = y;
                    break;
                }
        if (startX < 0)
            return false;
        // After an outer contour is traced, invmask() flips its interior, so the clear corners of
        // a hole become set in tracing. They are still clear in reference, and that difference
        // marks the new contour as a hole.
        sign = reference.tst(startX, startY) ? '+' : '-';
        out.clear();
        area = 0.0f;
        int prevX = startX - 1, prevY = startY;
        int curX = startX, curY = startY;
        // A boundary walk visits each corner a bounded number of times; the
        // bound only guards against a walk that never closes.
        const size_t limit = 8 * static_cast<size_t>(tracing.GetWidth()) * tracing.GetHeight() + 8;
        for (size_t step = 0; step < limit; ++step)
        {
            vertex v;
            v.p = Vector2f(float(curX), float(curY));
            out.push_back(v);
            // The search turns counter-clockwise from the corner the walk came from and takes the
            // first set neighbour, which keeps the walk on the boundary. At k = 8 it reaches that
            // previous corner again, so a spur one corner wide is walked out and back.
            const int back = NeighbourIndex(prevX - curX, prevY - curY);
            int next = -1;
            for (int k = 1; k <= 8; ++k)
            {
                const int candidate = (back + k) % 8;
                if (tracing.tst(curX + kNeighbourX[candidate], curY + kNeighbourY[candidate]))
                {
                    next = candidate;
                    break;
                }
            }
            // An isolated corner has no set neighbour. It stays as a contour of one vertex with
            // area 0, is cleared below and then dropped.
            if (next < 0)
                break;
            const int nextX = curX + kNeighbourX[next], nextY = curY + kNeighbourY[next];
            // Shoelace sum, one edge at a time; the closing edge is included because the test for
            // the start comes after it.
            area += (float(curX) * float(nextY) - float(nextX) * float(curY)) * 0.5f;
            if (nextX == startX && nextY == startY)
                break;
            prevX = curX;
            prevY = curY;
            curX = nextX;
            curY = nextY;
        }
        // This must come before the area test. A contour that is dropped has to be erased from
        // tracing too, or the next scan would start at the same corner again.
        invmask(tracing, out);
        // Outlines smaller than four square pixels are dropped: a lone pixel has area 1, while a 2
        // by 2 block has exactly 4 and stays.
        if (std::fabs(area) < 4.0f)
            continue;
        // Outer contours leave counter-clockwise and holes clockwise. The solid side is then on
        // the left of every edge, which dec(), inf() and the nonzero winding rule in Decompose()
        // need.
        if ((sign == '+' && area < 0.0f) || (sign == '-' && area > 0.0f))
            std::reverse(out.begin(), out.end());
        area = std::fabs(area);
        return true;
    }
}

// Flips the interior by parity: each strand of the contour that crosses a row toggles the corners
// between the start column and itself, so what remains toggled lies between strands. For a 3 by 3
// block of corners starting at (0, 0), the right side toggles x = 0 and 1 in row 1, the left side
// toggles nothing, and clearing the boundary leaves the whole block clear.
void SpriteMeshGenerator::invmask(mask& tracing, const std::vector<vertex>& contour)
{
    const int n = static_cast<int>(contour.size());
    if (n == 0)
        return;
    const auto vx = [&](int i) { return static_cast<int>(contour[i].p.x); };
    const auto vy = [&](int i) { return static_cast<int>(contour[i].p.y); };
    const int originX = vx(0);
    // The contour is closed, so the row before the first run is that of the last vertex.
    int previousRow = vy(n - 1);
    int i = 0;
    while (i < n)
    {
        int cx = vx(i), cy = vy(i);
        int j = i + 1;
        while (j < n && vy(j) == cy)
        {
            // Of a horizontal run only one end bounds the span: the rightmost corner when the walk
            // came from below, the leftmost when it came from above.
            if ((previousRow < cy && vx(j) > cx) || (previousRow > cy && vx(j) < cx))
                cx = vx(j);
            ++j;
        }
        const int from = std::min(originX, cx), to = std::max(originX, cx);
        for (int x = from; x < to; ++x)
            tracing.inv(x, cy);
        // The contour returns to the row it came from, so this run is a local top or bottom and
        // does not cross the row. The second toggle cancels the first.
        if (j < n && previousRow != cy && vy(j) == previousRow)
            for (int x = from; x < to; ++x)
                tracing.inv(x, cy);
        previousRow = cy;
        i = j;
    }
    // Spans are half open and may have toggled boundary corners either way, so these are cleared
    // last, whatever their state.
    for (const vertex& v : contour)
        tracing.rst(static_cast<int>(v.p.x), static_cast<int>(v.p.y));
}

// --- paths ---

SpriteMeshGenerator::path::path(const std::vector<vertex>& vertices, int width, int height, int sign, float area,
                                float bias)
    : m_Path(vertices), m_Width(width), m_Height(height), m_Sign(sign), m_Area(area)
{
    // The order matters: the bounds are taken from the smoothed and biased outline, and m_Base
    // keeps that outline so that simplify() can start afresh at every call.
    opt(bias);
    bbox();
    m_Base = m_Path;
}

int SpriteMeshGenerator::path::wrap(int index) const
{
    // Accepts negative indices, as index - 2 at vertex 0 produces: -2 with five vertices gives 3.
    // The path must not be empty.
    const int n = static_cast<int>(m_Path.size());
    return ((index % n) + n) % n;
}

void SpriteMeshGenerator::path::opt(float bias)
{
    const int n = static_cast<int>(m_Path.size());
    if (n < 3)
        return;
    // Break points where the run of edge directions turns too far: a run
    // keeps to its first direction and the two beside it, and to at most
    // two directions in all.
    std::vector<int> breaks{0};
    int reference = -1;
    int seen[2] = {-1, -1};
    for (int i = 0; i < n; ++i)
    {
        // The difference is current minus next, so the code points backwards along the edge. That
        // does no harm, since codes are only compared with each other.
        const int code = DirectionCode(m_Path[i].p - m_Path[(i + 1) % n].p);
        if (code < 0)
            continue;
        if (reference >= 0)
        {
            // Adding 7 modulo 8 is one step back. With codes 5, 6, 5, 4 the run starts at 5 and
            // admits 6 as its second direction; 4 is also beside 5 but would be a third, so the
            // run breaks there.
            const bool near = code == reference || code == (reference + 1) % 8 || code == (reference + 7) % 8;
            const bool known = code == seen[0] || code == seen[1];
            if (near && (known || seen[1] < 0))
            {
                if (!known)
                    seen[1] = code;
                continue;
            }
            if (i != 0)
                breaks.push_back(i);
        }
        reference = code;
        seen[0] = code;
        seen[1] = -1;
    }

    std::vector<int> kept;
    for (size_t b = 0; b < breaks.size(); ++b)
    {
        const int start = breaks[b];
        // The last stretch ends at n, which FitStretch() wraps to vertex 0. That closes the loop,
        // and vertex 0 is stored as the last point kept.
        const int end = b + 1 < breaks.size() ? breaks[b + 1] : breaks[0] + n;
        FitStretch(m_Path, start, end, kept);
    }
    std::vector<vertex> fitted;
    fitted.reserve(kept.size());
    for (int index : kept)
        fitted.push_back(m_Path[index]);
    m_Path.swap(fitted);
    // All normals are computed before any vertex moves, because dec() reads the positions of both
    // neighbours.
    for (int i = 0; i < static_cast<int>(m_Path.size()); ++i)
        dec(i);
    // Normals point away from the solid side, so a positive bias enlarges outer outlines and
    // narrows holes. The vertex moves by bias along its own normal, so at a corner the edges move
    // by less.
    for (vertex& v : m_Path)
        v.p = v.p + v.n * bias;
}

void SpriteMeshGenerator::path::bbox()
{
    if (m_Path.empty())
        return;
    float minX = m_Path[0].p.x, minY = m_Path[0].p.y, maxX = minX, maxY = minY;
    for (const vertex& v : m_Path)
    {
        minX = std::min(minX, v.p.x);
        minY = std::min(minY, v.p.y);
        maxX = std::max(maxX, v.p.x);
        maxY = std::max(maxY, v.p.y);
    }
    // The bias can push vertices past the image, so the bounds are clamped to it. clip() later
    // cuts outer paths back to these same bounds.
    const float w = float(m_Width), h = float(m_Height);
    m_Bounds[0] = std::clamp(minX, 0.0f, w);
    m_Bounds[1] = std::clamp(minY, 0.0f, h);
    m_Bounds[2] = std::clamp(maxX, 0.0f, w);
    m_Bounds[3] = std::clamp(maxY, 0.0f, h);
}

// Turns both adjacent edges by 90 degrees, scales them to unit length and normalises their sum, so
// edge length does not weigh in. On a counter-clockwise path an edge running east gives (0, -1),
// which is outward. Coinciding vertices or edges that double back give a zero normal, and such a
// vertex does not move.
void SpriteMeshGenerator::path::dec(int index)
{
    const float eps = 1e-5f;
    const Vector2f& prev = m_Path[wrap(index - 1)].p;
    const Vector2f& cur = m_Path[wrap(index)].p;
    const Vector2f& next = m_Path[wrap(index + 1)].p;
    const auto rotated = [eps](const Vector2f& d) {
        const float length = Length(d);
        return length < eps ? Vector2f(0.0f, 0.0f) : Vector2f(-d.y / length, d.x / length);
    };
    const Vector2f sum = rotated(prev - cur) + rotated(cur - next);
    const float length = Length(sum);
    m_Path[wrap(index)].n = length < eps ? Vector2f(0.0f, 0.0f) : sum * (1.0f / length);
}

// Marks with 1 a vertex on the solid side of the chord between its neighbours, where removal only
// adds area, and with -1 one whose removal would cut solid area off. For prev (0, 0), cur (2, 1),
// next (4, 0) the cross product is 4, so the mark is 1. Collinear vertices are decided by the
// direction of the chord.
void SpriteMeshGenerator::path::inf(int index)
{
    const Vector2f& prev = m_Path[wrap(index - 1)].p;
    const Vector2f& cur = m_Path[wrap(index)].p;
    const Vector2f& next = m_Path[wrap(index + 1)].p;
    const float c = Cross(next - prev, cur - prev);
    const bool reflex =
        c > 0.0f || (c == 0.0f && (prev.y - next.y < 0.0f || (prev.y == next.y && next.x - prev.x < 0.0f)));
    m_Path[wrap(index)].s = reflex ? 1 : -1;
}

void SpriteMeshGenerator::path::cve_cost(int index)
{
    vertex& v = m_Path[wrap(index)];
    const Vector2f& prev = m_Path[wrap(index - 1)].p;
    const Vector2f& next = m_Path[wrap(index + 1)].p;
    const float c = Cross(next - prev, v.p - prev);
    // The cost is twice the area of the triangle that removal fills in. A cost of -1 bars the
    // vertex from min_cost().
    v.cost = (c > 0.0f || WithinTenUlps(c, 0.0f)) ? c : -1.0f;
    v.dist = 0.0f;
}

// Removing a convex vertex would cut off solid area, so both neighbours first move out along their
// normals by one distance t, chosen so that the new edge between them passes through the removed
// vertex. The cost stays at -1 whenever no usable t exists.
void SpriteMeshGenerator::path::cvx_cost(int index)
{
    vertex& v = m_Path[wrap(index)];
    v.cost = -1.0f;
    v.dist = 0.0f;
    const vertex& pv = m_Path[wrap(index - 1)];
    const vertex& nv = m_Path[wrap(index + 1)];
    const Vector2f p = pv.p, n = nv.p, c = v.p, pn = pv.n, nn = nv.n;
    const float dot = pn.x * nn.x + pn.y * nn.y;
    // The neighbours' normals must be less than a right angle apart and not parallel.
    if (dot < 0.0f || WithinTenUlps(dot, 0.0f) || WithinTenUlps(dot, 1.0f))
        return;
    // The moved neighbours and c are collinear when A t^2 - B t + C = 0. With p (0, 0), c (2, -1),
    // n (4, 0) and normals (-0.6, -0.8) and (0.6, -0.8), A is -0.96, B is 2 and C is 4. The roots
    // are about -3.33 and 1.25, and t = 1.25 puts both neighbours at y = -1, level with c.
    const float A = pn.y * nn.x - nn.y * pn.x;
    const float B = pn.y * (p.x - n.x) - pn.x * (p.y - n.y) + (nn.x - pn.x) * (c.y - p.y) - (nn.y - pn.y) * (c.x - p.x);
    const float C = (p.x - n.x) * (c.y - p.y) - (p.y - n.y) * (c.x - p.x);
    float t;
    // Nearly parallel normals make the square term vanish and leave the linear equation t = C / B;
    // with B also near zero there is nothing to solve.
    if (std::fabs(A) < 1e-5f)
    {
        if (std::fabs(B) <= 1e-5f)
            return;
        t = std::max(C / B, -1.0f);
    }
    else
    {
        const float D = B * B - 4.0f * A * C;
        if (D < 0.0f)
            return;
        const float t1 = (B + std::sqrt(D)) / (2.0f * A);
        const float t2 = (B - std::sqrt(D)) / (2.0f * A);
        // The smallest outward move wins when both roots are positive; otherwise the larger root
        // is the only one that can pass the test below.
        t = (t1 > 0.0f && t2 > 0.0f) ? std::min(t1, t2) : std::max(t1, t2);
    }
    if (!(t > 0.0f || WithinTenUlps(t, 0.0f) || WithinTenUlps(t, -0.0f)))
        return;
    const Vector2f p2 = p + pn * t;
    const Vector2f n2 = n + nn * t;
    const Vector2f pp = m_Path[wrap(index - 2)].p;
    const Vector2f nn2 = m_Path[wrap(index + 2)].p;
    // Twice the area the move adds, as four signed triangles: two beside the removed vertex and
    // two along the edges to the vertices beyond the neighbours. A negative sum makes min_cost()
    // skip the vertex.
    v.cost = (X(n, c, n2) + (X(p, p2, c) + X(p, pp, p2))) + X(n, n2, nn2);
    v.dist = t;
}

int SpriteMeshGenerator::path::min_cost() const
{
    int best = -1;
    float bestValue = 0.0f;
    for (int i = 0; i < static_cast<int>(m_Path.size()); ++i)
    {
        const vertex& v = m_Path[i];
        if (v.cost < 0.0f)
            continue;
        // Besides its own cost, a vertex carries the costs select() charged to it when neighbours
        // were removed, so repeated removals in one place grow dearer. Equal values keep the
        // lowest index.
        const float value = v.cost + v.c;
        if (best < 0 || value < bestValue)
        {
            best = i;
            bestValue = value;
        }
    }
    return best;
}

bool SpriteMeshGenerator::path::self_intersect(const Vector2f& a, const Vector2f& b) const
{
    const int n = static_cast<int>(m_Path.size());
    for (int i = 0; i < n; ++i)
    {
        const Vector2f& p = m_Path[i].p;
        const Vector2f& q = m_Path[(i + 1) % n].p;
        // Edges sharing an end point with a-b necessarily touch it and are skipped. The comparison
        // is exact, so callers pass positions as stored in the path.
        if (p == a || p == b || q == a || q == b)
            continue;
        const double d = double(b.x - a.x) * (q.y - p.y) - double(b.y - a.y) * (q.x - p.x);
        // Parallel edges are passed over, so overlap along one line is not reported. Otherwise
        // touching at an end counts as an intersection.
        if (std::fabs(d) < 1e-5)
            continue;
        const double ua = (double(a.y - p.y) * (q.x - p.x) - double(a.x - p.x) * (q.y - p.y)) / d;
        const double ub = (double(b.x - a.x) * (a.y - p.y) - double(b.y - a.y) * (a.x - p.x)) / d;
        if (ua >= 0.0 && ua <= 1.0 && ub >= 0.0 && ub <= 1.0)
            return true;
    }
    return false;
}

bool SpriteMeshGenerator::path::select()
{
    const int n = static_cast<int>(m_Path.size());
    if (n < 5)
        return false;
    // Each rejected candidate gets cost -1, so the next round picks another one; n + 1 rounds are
    // enough to run out of candidates.
    for (int attempt = 0; attempt <= n; ++attempt)
    {
        const int index = min_cost();
        if (index < 0)
            return false;
        vertex& v = m_Path[index];
        const int ip = wrap(index - 1), in = wrap(index + 1), ipp = wrap(index - 2), inn = wrap(index + 2);
        if (v.s < 0)
        {
            // Convex: the neighbours move out along their normals; the
            // test runs on the path as it would be.
            const Vector2f p = m_Path[ip].p, nxt = m_Path[in].p;
            const Vector2f p2 = p + m_Path[ip].n * v.dist;
            const Vector2f n2 = nxt + m_Path[in].n * v.dist;
            // The moved positions are stored before the test so that self_intersect() sees the
            // changed path and recognises the shared end points. A failed test puts them back.
            m_Path[ip].p = p2;
            m_Path[in].p = n2;
            if (self_intersect(m_Path[ipp].p, p2) || self_intersect(p2, n2) || self_intersect(n2, m_Path[inn].p))
            {
                m_Path[ip].p = p;
                m_Path[in].p = nxt;
                v.cost = -1.0f;
                continue;
            }
            m_Path[ip].c += v.cost;
            m_Path[in].c += v.cost;
            // The two vertices beyond are queued as well, because the moved neighbours change
            // their normals and convexity. In the concave case nothing moves, so the direct
            // neighbours suffice.
            m_Invalid.insert(m_Invalid.end(), {ipp, ip, in, inn});
        }
        else
        {
            if (self_intersect(m_Path[ip].p, m_Path[in].p))
            {
                v.cost = -1.0f;
                continue;
            }
            m_Path[ip].c += v.cost;
            m_Path[in].c += v.cost;
            m_Invalid.insert(m_Invalid.end(), {ip, in});
        }
        // The erase ends the life of the reference v and shifts later vertices down, so it comes
        // last and the queued indices follow: removing 4 turns 2, 3, 5, 6 into 2, 3, 4, 5.
        m_Path.erase(m_Path.begin() + index);
        for (int& queued : m_Invalid)
            if (queued > index)
                --queued;
        return true;
    }
    return false;
}

void SpriteMeshGenerator::path::clip()
{
    // Each pass keeps the inside of one bound: x >= min x, x <= max x,
    // y >= min y, y <= max y.
    for (int pass = 0; pass < 4 && !m_Path.empty(); ++pass)
    {
        const bool onX = pass < 2;
        const double bound = onX ? m_Bounds[pass == 0 ? 0 : 2] : m_Bounds[pass == 2 ? 1 : 3];
        const bool keepAbove = pass == 0 || pass == 2;
        const auto inside = [&](const Vector2f& v) {
            const double value = onX ? v.x : v.y;
            // A point exactly on the bound counts as inside, so outlines that touch the bounds
            // keep their vertices.
            return keepAbove ? value >= bound : value <= bound;
        };
        const auto crossing = [&](const Vector2f& a, const Vector2f& b) {
            // Called only when the edge crosses the bound. In the x passes the ends therefore
            // differ in x and the slope is finite; in the y passes a vertical edge gives an
            // infinite slope and takes its x from a.
            const double slope = (double(b.y) - a.y) / (double(b.x) - a.x);
            const double intercept = a.y - slope * a.x;
            vertex v;
            if (onX)
                v.p = Vector2f(float(bound), float(intercept + slope * bound));
            else if (std::isfinite(slope))
                v.p = Vector2f(float((bound - intercept) / slope), float(bound));
            else
                v.p = Vector2f(a.x, float(bound));
            return v;
        };
        std::vector<vertex> out;
        const size_t n = m_Path.size();
        // Each edge emits its end point or its crossing, never its start, so no vertex is written
        // twice. The result begins one vertex later than the input.
        for (size_t i = 0; i < n; ++i)
        {
            const vertex& a = m_Path[i];
            const vertex& b = m_Path[(i + 1) % n];
            const bool aIn = inside(a.p), bIn = inside(b.p);
            if (aIn && bIn)
                out.push_back(b);
            else if (aIn && !bIn)
                out.push_back(crossing(a.p, b.p));
            else if (!aIn && bIn)
            {
                out.push_back(crossing(a.p, b.p));
                out.push_back(b);
            }
        }
        m_Path.swap(out);
    }
}

// Starts from two far-apart vertices and keeps adding the vertex farthest from the chord of the
// stretch with the most vertices, until enough are kept. Vertices are only chosen, never moved.
void SpriteMeshGenerator::path::split_simplify(int target)
{
    const int n = static_cast<int>(m_Path.size());
    const auto farthestFrom = [&](int from) {
        int best = 0;
        float largest = -1.0f;
        for (int i = 0; i < n; ++i)
        {
            const float d = Length(m_Path[i].p - m_Path[from].p);
            if (d >= largest)
            {
                largest = d;
                best = i;
            }
        }
        return best;
    };
    const int a = farthestFrom(0);
    const int b = farthestFrom(a);
    std::vector<bool> keep(static_cast<size_t>(n), false);
    keep[a] = keep[b] = true;
    struct Segment
    {
        int start, end, count;
        bool operator<(const Segment& other) const { return count < other.count; }
    };
    // The count wraps around the end of the path: from 8 to 2 among ten vertices it is 4.
    const auto segment = [n](int start, int end) { return Segment{start, end, ((end - start) % n + n) % n}; };
    std::priority_queue<Segment> heap;
    heap.push(segment(a, b));
    heap.push(segment(b, a));
    // The two starting vertices count towards the target: 8 asks for 6 more. Below 5 it asks for
    // 2, so four vertices remain if the path can supply them.
    const int extra = target < 5 ? 2 : target - 2;
    int added = 0;
    while (added < extra && !heap.empty())
    {
        const Segment s = heap.top();
        heap.pop();
        // Neighbouring vertices have nothing between them to add, so the stretch is dropped
        // without counting towards the total.
        if (s.start == s.end || s.count < 2)
            continue;
        int farthest = -1;
        float largest = -1.0f;
        for (int k = 1; k < s.count; ++k)
        {
            const int i = (s.start + k) % n;
            const float d = DistanceToSegment(m_Path[i].p, m_Path[s.start].p, m_Path[s.end].p);
            if (d >= largest)
            {
                largest = d;
                farthest = i;
            }
        }
        keep[farthest] = true;
        ++added;
        heap.push(segment(s.start, farthest));
        heap.push(segment(farthest, s.end));
    }
    std::vector<vertex> kept;
    for (int i = 0; i < n; ++i)
        if (keep[i])
            kept.push_back(m_Path[i]);
    m_Path.swap(kept);
}

void SpriteMeshGenerator::path::simplify(float detail, int mode)
{
    m_Path = m_Base;
    const int n = static_cast<int>(m_Path.size());
    const float t = std::isnan(detail) ? 0.0f : std::clamp(detail, 0.0f, 1.0f);
    // The share of vertices to keep: 40 vertices at detail 0.25 give 30. NaN counts as 0, and so
    // as keeping them all.
    const int target = static_cast<int>(n * (1.0f - t));
    if (mode != 1)
    {
        if (n >= 5)
            split_simplify(target);
        return;
    }
    if (n >= 5)
    {
        const int minimum = std::max(target, 5);
        m_Invalid.clear();
        for (int i = 0; i < n; ++i)
            m_Invalid.push_back(i);
        for (;;)
        {
            // Two passes, because cvx_cost() reads the normals of both neighbours and these must
            // be current before any cost is computed.
            for (int index : m_Invalid)
            {
                dec(index);
                inf(index);
            }
            for (int index : m_Invalid)
            {
                if (m_Path[wrap(index)].s > 0)
                    cve_cost(index);
                else
                    cvx_cost(index);
            }
            m_Invalid.clear();
            const int before = static_cast<int>(m_Path.size());
            // before is the size ahead of the removal, so the loop ends one below minimum: with a
            // minimum of 5 the last removal leaves four vertices.
            if (!select() || before <= minimum)
                break;
        }
        m_Invalid.clear();
    }
    // Moving neighbours outwards can carry an outer path past its bounds, so it is cut back. Holes
    // are left as they are.
    if (m_Sign == '+')
        clip();
}

// --- the generator ---

void SpriteMeshGenerator::MakeShape(const ColorRGBA32* pixels, int width, int height, float hullTolerance,
                                    uint8_t alphaTolerance, bool holeDetection, unsigned extrude, float bias, int mode)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    // reference stays unchanged so that contour() can tell solid from hole, while the copy is used
    // up by tracing.
    const mask reference(pixels, width, height, alphaTolerance, extrude);
    mask tracing = reference;
    std::vector<vertex> points;
    int sign = 0;
    float area = 0.0f;
    float total = 0.0f;
    const bool automatic = hullTolerance < 0.0f;
    while (contour(tracing, reference, points, sign, area))
    {
        // In automatic mode a hole must cover at least a quarter of the image: in a 64 by 64
        // image, one below 1024 is skipped. contour() has already flipped its interior, so islands
        // inside it are still found.
        if (sign == '-' && (!holeDetection || (automatic && area < float(width) * float(height) * 0.25f)))
            continue;
        m_Paths.emplace_back(points, width, height, sign, area, bias);
        total += sign == '+' ? area : -area;
    }
    // Picks a tolerance from covered area per outline complexity. One outer path of area 12288
    // with 50 vertices gives total * k = 5 and sum = 48, so the tolerance is about 0.896 and
    // simplify() aims at 5 vertices. A larger area lowers the tolerance and keeps more detail.
    if (automatic)
    {
        const float k = 5.0f / 12288.0f;
        float sum = 0.0f;
        for (const path& p : m_Paths)
            sum += p.GetSign() == '+' ? float(p.GetVertices().size()) - 2.0f : 2.0f;
        hullTolerance = sum > 0.0f ? std::clamp(1.0f - (total * k) / sum, 0.0f, 1.0f) : 0.0f;
    }
    for (path& p : m_Paths)
    {
        p.simplify(hullTolerance, mode);
        // Snaps to whole pixel corners, with halves going up. This can make vertices coincide or
        // line up, which ProcessVertices() removes later.
        for (vertex& v : p.GetVertices())
            v.p = Vector2f(std::floor(v.p.x + 0.5f), std::floor(v.p.y + 0.5f));
    }
}

void SpriteMeshGenerator::ProcessVertices(std::vector<vertex>& v)
{
    const auto straight = [](const Vector2f& q, const Vector2f& r, const Vector2f& s) {
        return DistanceToSegment(r, q, s) <= 1e-4f;
    };
    size_t i = 0;
    // After a removal i stays where it is, so the new triple is tested too. The distance is to the
    // segment, not the line, so the tip of a spike such as (0, 0), (5, 0), (2, 0) lies 3 away and
    // stays.
    while (i + 2 < v.size())
    {
        if (straight(v[i].p, v[i + 1].p, v[i + 2].p))
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        else
            ++i;
    }
    // The loop never tests the first and last vertex as middle points; these two checks cover the
    // seam of the closed path.
    if (v.size() >= 3 && straight(v.back().p, v[0].p, v[1].p))
        v.erase(v.begin());
    if (v.size() >= 3 && straight(v[v.size() - 2].p, v.back().p, v[0].p))
        v.pop_back();
}

// Works on a copy, so the stored path keeps its collinear vertices. The index is not checked and
// must be below the number of paths.
std::vector<Vector2f> SpriteMeshGenerator::GetOptimizedPath(size_t index) const
{
    std::vector<vertex> copy = m_Paths[index].GetVertices();
    ProcessVertices(copy);
    std::vector<Vector2f> out;
    out.reserve(copy.size());
    for (const vertex& v : copy)
        out.push_back(v.p);
    return out;
}

void SpriteMeshGenerator::Decompose(std::vector<Vector2f>& outVertices, std::vector<int>& outIndices) const
{
    // Without paths the outputs keep their old contents; past this point they are cleared even
    // when tessellation yields nothing.
    if (m_Paths.empty())
        return;
    outVertices.clear();
    outIndices.clear();
    TESStesselator* tess = tessNewTess(nullptr);
    if (tess == nullptr)
        return;
    std::vector<std::vector<vertex>> contours;
    contours.reserve(m_Paths.size());
    for (const path& p : m_Paths)
    {
        contours.push_back(p.GetVertices());
        ProcessVertices(contours.back());
        // The stride is the size of the whole vertex, so the tessellator reads just the position
        // from each one.
        if (!contours.back().empty())
            tessAddContour(tess, 2, &contours.back()[0].p, static_cast<int>(sizeof(vertex)),
                           static_cast<int>(contours.back().size()));
    }
    // Outer paths wind once counter-clockwise and holes once clockwise, so inside a hole the
    // windings sum to 0 and no triangles are made there.
    if (tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr))
    {
        const TESSreal* points = tessGetVertices(tess);
        const TESSindex* elements = tessGetElements(tess);
        const int count = tessGetElementCount(tess);
        for (int e = 0; e < count * 3; ++e)
        {
            if (elements[e] == TESS_UNDEF)
                continue;
            const Vector2f corner(points[elements[e] * 2], points[elements[e] * 2 + 1]);
            int found = -1;
            // Corners within 1e-5 in both axes share one output vertex. The linear search makes
            // the cost grow with the square of the vertex count.
            for (size_t k = 0; k < outVertices.size() && found < 0; ++k)
                if (std::fabs(outVertices[k].x - corner.x) <= 1e-5f && std::fabs(outVertices[k].y - corner.y) <= 1e-5f)
                    found = static_cast<int>(k);
            if (found < 0)
            {
                found = static_cast<int>(outVertices.size());
                outVertices.push_back(corner);
            }
            outIndices.push_back(found);
        }
    }
    // Rounding waits until the indices are settled, so merging works on the tessellator's own
    // positions. Vertices it adds where contours cross can be fractional, and this brings them
    // onto the pixel grid.
    for (Vector2f& v : outVertices)
        v = Vector2f(std::floor(v.x + 0.5f), std::floor(v.y + 0.5f));
    // points and elements belong to the tessellator, so it is released only after everything has
    // been copied out.
    tessDeleteTess(tess);
}

// Joins the bounds stored when each path was built, so later simplification does not change the
// result. Bounds from (2, 3) to (10, 7) give x 2, y 3, width 8, height 4. Without paths, out is
// left untouched.
bool SpriteMeshGenerator::FindBounds(Rect& out) const
{
    if (m_Paths.empty())
        return false;
    float minX = m_Paths[0].GetBounds()[0], minY = m_Paths[0].GetBounds()[1];
    float maxX = m_Paths[0].GetBounds()[2], maxY = m_Paths[0].GetBounds()[3];
    for (const path& p : m_Paths)
    {
        minX = std::min(minX, p.GetBounds()[0]);
        minY = std::min(minY, p.GetBounds()[1]);
        maxX = std::max(maxX, p.GetBounds()[2]);
        maxY = std::max(maxY, p.GetBounds()[3]);
    }
    out.x = minX;
    out.y = minY;
    out.width = maxX - minX;
    out.height = maxY - minY;
    return true;
}
