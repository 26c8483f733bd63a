// The built-in meshes (see MeshSources.h). Sizes follow the usual unit
// shapes: a cube of side 1, spheres of diameter 1, cylinders and capsules
// of diameter 1 and height 2, a plane of 10 x 10 on the ground facing up,
// a quad of 1 x 1 facing -z; all centred on the origin. The icosahedron,
// the icosphere and the pyramid are the volumes of lights, scaled by the
// light's range: the two spheres lie around the sphere of radius 1 (every
// face touches it or lies outside, so no lit point is cut off), and the
// pyramid has its apex at the origin and its base of 2 x 2 at z = 1 (a
// spot light looking along +z, its sides scaled by the range over the
// cotangent of half the spot angle).
#include "Tools/DataBuilder/MeshSources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"

namespace
{
// Builds simple solids as lists of vertices and 16-bit indices and copies them into an engine
// mesh. MakeBuiltinResourceMesh finds the builder for a name in a table, runs it to get a Shape,
// and passes that to Fill, which writes the vertex channels, the indices and the bounds. The
// builders put their surfaces together from flat polygons, surfaces of revolution, discs, a grid
// or a subdivided icosahedron. They all keep one winding rule: for a triangle a, b, c the cross
// product (b - a) x (c - a) points out of the front.
constexpr float kMeshPi = 3.14159265358979f;

struct Shape
{
    // Positions, normals and uvs run in parallel: entry i of each belongs to vertex i. Add grows
    // all three together, and Fill relies on their equal length.
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    // Three entries per triangle. Being 16 bits wide they can reach 65536 vertices; the largest
    // shape here, the capsule, has 18 rings of 25, or 450.
    std::vector<uint16_t> indices;

    uint16_t Add(const Vector3f& p, const Vector3f& n, const Vector2f& uv)
    {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return static_cast<uint16_t>(positions.size() - 1);
    }
    void Triangle(uint16_t a, uint16_t b, uint16_t c) { indices.insert(indices.end(), {a, b, c}); }
    // Counter-clockwise seen from the front.
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
    {
        // The split runs along the diagonal a-c, so the corners must follow the outline; both
        // halves then keep the same winding.
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A flat polygon face with its own vertices and normal.
    void Face(const std::vector<Vector3f>& corners)
    {
        // The first three corners set the normal for the whole face, so they must not lie on one
        // line, and their order decides which way the face looks.
        const Vector3f n = Normalize(Cross(corners[1] - corners[0], corners[2] - corners[0]));
        const uint16_t first = static_cast<uint16_t>(positions.size());
        for (size_t i = 0; i < corners.size(); ++i)
            Add(corners[i], n, Vector2f(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f));
        // A fan from the first corner, which needs a convex outline: four corners give (0, 1, 2)
        // and (0, 2, 3), three give one triangle.
        for (size_t i = 2; i < corners.size(); ++i)
            Triangle(first, static_cast<uint16_t>(first + i - 1), static_cast<uint16_t>(first + i));
    }
};

// Rings of a surface of revolution about y: profile(t) gives (radius, y)
// and the profile normal (nr, ny) for t from 0 (bottom) to 1 (top).
void Revolve(Shape& shape, int segments, int rings,
             const std::function<void(float, float&, float&, float&, float&)>& profile)
{
    // Indices count from here, so a surface can be added to a shape that already holds vertices.
    const uint16_t first = static_cast<uint16_t>(shape.positions.size());
    for (int r = 0; r <= rings; ++r)
    {
        const float t = float(r) / rings;
        float radius, y, nr, ny;
        profile(t, radius, y, nr, ny);
        // The last column repeats the first one's positions with u = 1 instead of 0. Without it
        // the strip that closes the ring would run the texture backwards from 23/24 to 0.
        for (int s = 0; s <= segments; ++s)
        {
            const float a = 2.0f * kMeshPi * s / segments;
            const float c = std::cos(a), sn = std::sin(a);
            shape.Add(Vector3f(radius * c, y, radius * sn), Normalize(Vector3f(nr * c, ny, nr * sn)),
                      Vector2f(float(s) / segments, t));
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            // Going up a ring first and then along the angle makes the cross product point away
            // from the axis: at angle 0, +y x +z = +x.
            const uint16_t a = static_cast<uint16_t>(first + r * row + s);
            shape.Quad(a, static_cast<uint16_t>(a + row), static_cast<uint16_t>(a + row + 1),
                       static_cast<uint16_t>(a + 1));
        }
}

// The disc has its own rim vertices even where it meets a wall, because its normals point along y
// and the wall's point outwards; sharing them would round off the edge.
void Disc(Shape& shape, int segments, float y, bool up)
{
    const Vector3f n(0, up ? 1.0f : -1.0f, 0);
    const uint16_t centre = shape.Add(Vector3f(0, y, 0), n, Vector2f(0.5f, 0.5f));
    for (int s = 0; s <= segments; ++s)
    {
        const float a = 2.0f * kMeshPi * s / segments;
        shape.Add(Vector3f(0.5f * std::cos(a), y, 0.5f * std::sin(a)), n,
                  Vector2f(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
    }
    for (int s = 0; s < segments; ++s)
    {
        const uint16_t a = static_cast<uint16_t>(centre + 1 + s);
        // The angle runs from +x towards +z, so centre, a + 1, a faces +y, and the downward disc
        // needs the opposite order.
        if (up)
            shape.Triangle(centre, static_cast<uint16_t>(a + 1), a);
        else
            shape.Triangle(centre, a, static_cast<uint16_t>(a + 1));
    }
}

// Six faces with four vertices each, 24 in all: a corner is not shared, since it needs a different
// normal on each of its three faces.
Shape Cube()
{
    Shape shape;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f})
        {
            // The components are set by index, x, y and z lying one after another. Axis 0 gives n
            // = x, u = y, v = z, and u x v = n.
            Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
            (&n.x)[axis] = sign;
            (&u.x)[(axis + 1) % 3] = 1.0f;
            (&v.x)[(axis + 2) % 3] = 1.0f;
            // Swapping u and v reverses their cross product. Without this the normal that Face
            // works out for a negative side would point into the cube.
            if (sign < 0)
                std::swap(u, v);
            const Vector3f c = n * h;
            shape.Face({c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h});
        }
    return shape;
}

Shape Sphere()
{
    Shape shape;
    Revolve(shape, 24, 16, [](float t, float& radius, float& y, float& nr, float& ny) {
        // The latitude, from -90 degrees at t = 0 to +90 at t = 1. The unit normal comes first,
        // and half of it is the position, which gives the diameter of 1.
        const float a = kMeshPi * (t - 0.5f);
        nr = std::cos(a);
        ny = std::sin(a);
        radius = 0.5f * nr;
        y = 0.5f * ny;
    });
    return shape;
}

// The wall needs a single strip, as it is straight; with the two discs that makes 2 x 25 + 2 x 26
// = 102 vertices.
Shape Cylinder()
{
    Shape shape;
    Revolve(shape, 24, 1, [](float t, float& radius, float& y, float& nr, float& ny) {
        radius = 0.5f;
        y = 2.0f * t - 1.0f;
        nr = 1.0f;
        ny = 0.0f;
    });
    Disc(shape, 24, 1.0f, true);
    Disc(shape, 24, -1.0f, false);
    return shape;
}

Shape Capsule()
{
    // Two hemispheres of radius 0.5 joined by a cylinder of height 1.
    Shape shape;
    const int half = 8;
    Revolve(shape, 24, 2 * half + 1, [](float t, float& radius, float& y, float& nr, float& ny) {
        const int rings = 2 * half + 1;
        // t arrives as a ring number divided by 17, so it is rounded back to the whole number;
        // cutting off the fraction could land one ring too low.
        const int r = static_cast<int>(std::lround(t * rings));
        const bool top = r > half;
        // Rings 0 to 8 climb from the bottom pole to the lower equator at y = -0.5, and rings 9 to
        // 17 from the upper equator at y = 0.5 to the top pole. Rings 8 and 9 both have angle 0,
        // so the strip between them is the straight middle part.
        const float a = kMeshPi * 0.5f * (top ? float(r - half - 1) / half : float(r) / half - 1.0f);
        nr = std::cos(a);
        ny = std::sin(a);
        radius = 0.5f * nr;
        y = 0.5f * ny + (top ? 0.5f : -0.5f);
    });
    return shape;
}

Shape Plane()
{
    Shape shape;
    const int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            shape.Add(Vector3f(x - 5.0f, 0, z - 5.0f), Vector3f(0, 1, 0), Vector2f(float(x) / cells, float(z) / cells));
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x)
        {
            // A row holds 11 vertices, so a + 11 is the neighbour one step along z. Taking z
            // before x turns the face up, as +z x +x = +y.
            const uint16_t a = static_cast<uint16_t>(z * (cells + 1) + x);
            shape.Quad(a, static_cast<uint16_t>(a + cells + 1), static_cast<uint16_t>(a + cells + 2),
                       static_cast<uint16_t>(a + 1));
        }
    return shape;
}

// The second corner lies above the first rather than beside it: +y x +x = -z, which is the side
// the quad faces.
Shape Quad()
{
    Shape shape;
    shape.Face({Vector3f(-0.5f, -0.5f, 0), Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, -0.5f, 0)});
    return shape;
}

// Smooth: shared vertices on one sphere, each triangle split into four
// subdivisions times, then grown until the face closest to the centre
// touches the sphere of radius 1.
Shape Icosphere(int subdivisions)
{
    // The golden ratio, about 1.618. The twelve points (0, ±1, ±g) and their rotations through the
    // axes are the corners of a regular icosahedron.
    const float g = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3f> points = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                                    {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    std::vector<uint16_t> faces = {0, 11, 5, 0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                   4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3, 9,  4, 3,  4,  2, 3, 2, 6, 3,
                                   6, 8,  3, 8,  9, 4, 9, 5, 2, 4, 11, 6, 2,  10, 8,  6, 7, 9, 8, 1};
    for (Vector3f& p : points)
        p = Normalize(p);
    for (int level = 0; level < subdivisions; ++level)
    {
        // Keyed by the lower index first, so the two triangles that share an edge find the same
        // middle although they walk it in opposite directions. The map starts empty at each level
        // because the edges are new.
        std::map<std::pair<uint16_t, uint16_t>, uint16_t> middles;
        const auto middle = [&](uint16_t a, uint16_t b) {
            const std::pair<uint16_t, uint16_t> key(std::min(a, b), std::max(a, b));
            auto found = middles.find(key);
            if (found != middles.end())
                return found->second;
            points.push_back(Normalize(points[a] + points[b]));
            const uint16_t index = static_cast<uint16_t>(points.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<uint16_t> next;
        for (size_t f = 0; f < faces.size(); f += 3)
        {
            const uint16_t a = faces[f], b = faces[f + 1], c = faces[f + 2];
            const uint16_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the middle one, wound like their parent. Two levels take
            // 20 faces to 80 and then 320, and 12 points to 42 and then 162.
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        faces.swap(next);
    }
    // The corners lie on the unit sphere, so no face plane is further than 1 from the centre and 1
    // is a sound start for the minimum.
    float closestFace = 1.0f;
    for (size_t f = 0; f < faces.size(); f += 3)
    {
        const Vector3f& a = points[faces[f]];
        const Vector3f normal = Normalize(Cross(points[faces[f + 1]] - a, points[faces[f + 2]] - a));
        closestFace = std::min(closestFace, std::fabs(Dot(normal, a)));
    }
    Shape shape;
    // Dividing by the smallest distance pushes that face out to touch radius 1. The plain
    // icosahedron's faces lie about 0.795 from the centre, so it grows by about 1.26. The normal
    // is the point before scaling, which still has length 1.
    for (const Vector3f& p : points)
        shape.Add(p / closestFace, p, Vector2f(0.5f + std::atan2(p.z, p.x) / (2 * kMeshPi), 0.5f + std::asin(p.y) / kMeshPi));
    for (size_t f = 0; f < faces.size(); f += 3)
        shape.Triangle(faces[f], faces[f + 1], faces[f + 2]);
    return shape;
}

Shape Pyramid()
{
    Shape shape;
    const Vector3f apex(0, 0, 0);
    const Vector3f base[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    shape.Face({base[0], base[1], base[2], base[3]});
    // Taking the next base corner before this one turns the sides outwards: for i = 0 the normal
    // points along (0, -1, -1), away from the axis.
    for (int i = 0; i < 4; ++i)
        shape.Face({base[(i + 1) % 4], base[i], apex});
    return shape;
}

void Fill(const Shape& shape, Mesh& mesh)
{
    const uint32_t count = static_cast<uint32_t>(shape.positions.size());
    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    // The resize sets the vertex count and the channels, so it comes before the iterators that
    // walk those channels.
    mesh.ResizeVertices(count, channels);
    VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> p = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    StrideIterator<Vector3f> n = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    StrideIterator<Vector2f> uv = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
    for (uint32_t v = 0; v < count; ++v)
    {
        p[static_cast<int>(v)] = shape.positions[v];
        n[static_cast<int>(v)] = shape.normals[v];
        uv[static_cast<int>(v)] = shape.uvs[v];
    }
    mesh.SetSubMeshCount(1, false);
    // The count is in indices, not triangles: 36 for the cube.
    mesh.SetIndicesComplex(shape.indices.data(), static_cast<uint32_t>(shape.indices.size()), 0, kPrimitiveTriangles,
                           kIndexFlagShortIndices);
    mesh.RecalculateBounds();
}
} // namespace

bool MakeBuiltinResourceMesh(const std::string& name, Mesh& mesh)
{
    // Built on the first call and kept. The match is exact, letter case included, and lambdas
    // without captures fit the function pointer type, which lets both spheres of triangles share
    // Icosphere.
    static const std::map<std::string, Shape (*)()> kShapes = {
        {"Cube.fbx", &Cube},
        {"Sphere.fbx", &Sphere},
        {"New-Sphere.fbx", &Sphere},
        {"Cylinder.fbx", &Cylinder},
        {"New-Cylinder.fbx", &Cylinder},
        {"Capsule.fbx", &Capsule},
        {"New-Capsule.fbx", &Capsule},
        {"Plane.fbx", &Plane},
        {"New-Plane.fbx", &Plane},
        {"Quad.fbx", &Quad},
        {"icosphere.fbx", [] { return Icosphere(2); }},
        {"icosahedron.fbx", [] { return Icosphere(0); }},
        {"pyramid.fbx", &Pyramid},
    };
    const auto found = kShapes.find(name);
    if (found == kShapes.end())
        return false;
    Fill(found->second(), mesh);
    return true;
}
