// Billboard and mesh particle geometry, and the draw-order sort.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// Expands particles into vertices on the CPU and orders them for drawing. Setup derives the
// per-draw constants first, and DrawParticlesInternal then picks a GenerateParticleGeometry
// instance that computes four view-space corners per particle and hands them to WriteQuad for
// sheet coordinates, colour and world-space normals. TransformParticleMesh is a separate path that
// writes a flat float stream per mesh copy. Sort permutes the particle arrays in place, so it has
// to run before vertices are generated, and temporary data already filled by then must be permuted
// with them.
const float kGeometryPi = 3.14159265f;

struct SheetCoordinates
{
    float uL, uR, vB, vT;
};

// Frames count left to right from the top row, while v grows upwards, hence the subtraction from
// 1. With 4x2 tiles, frame 5 is column 1, row 1: u 0.25 to 0.5, v 0 to 0.5. A frame equal to the
// tile count gives column 0 and v from -invNumTilesY to 0, which repeat addressing maps to the
// first tile.
SheetCoordinates FrameCoordinates(const ParticleSystemGeomConstInputData& in, int frame)
{
    const int column = frame - (frame / in.numTilesX) * in.numTilesX;
    const int row = frame / in.numTilesX;
    SheetCoordinates c;
    c.uL = static_cast<float>(column) * in.invNumTilesX;
    c.uR = c.uL + in.invNumTilesX;
    c.vB = (1.0f - in.invNumTilesY) - static_cast<float>(row) * in.invNumTilesY;
    c.vT = c.vB + in.invNumTilesY;
    return c;
}

// The tangent slot carries no tangent here: it holds the second frame's coordinate and the blend
// weight, matching the vertex layout in the header.
void WriteCorner(ParticleSystemVertex& v, const Vector3f& position, const Vector3f& normal, ColorRGBA32 color, float u,
                 float vv, float u2, float v2, float blend)
{
    v.position = position;
    v.normal = normal;
    v.color = color;
    v.uv[0] = u;
    v.uv[1] = vv;
    v.tangent[0] = u2;
    v.tangent[1] = v2;
    v.tangent[2] = blend;
    v.tangent[3] = 0.0f;
}

// Writes the four corners (top-left, top-right, bottom-right, bottom-left
// in sheet terms) with their view-space directions d[k].
void WriteQuad(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& in, const Matrix4x4f& viewToWorld,
               const ParticleSystemParticlesTempData& temp, size_t i, const Vector3f corners[4],
               const Vector3f directions[4])
{
    // Without a sheet both frames cover the whole texture and the blend stays 0.
    SheetCoordinates a{0.0f, 1.0f, 0.0f, 1.0f}, b = a;
    float blend = 0.0f;
    if (in.usesSheetIndex)
    {
        // The sheet index is a fraction of the whole sheet: 0.3 with 8 tiles gives 2.4, so frame 2
        // is blended 0.4 of the way towards frame 3.
        const float x = temp.sheetIndex[i] * in.numTiles;
        // Sheet values come from curves that may be damaged: keep the frame
        // inside the integers before truncating.
        const float clamped = std::isfinite(x) ? std::clamp(x, 0.0f, in.numTiles) : 0.0f;
        const int frame = static_cast<int>(clamped);
        blend = clamped - static_cast<float>(frame);
        a = FrameCoordinates(in, frame);
        b = FrameCoordinates(in, frame + 1);
    }
    const ColorRGBA32 color = temp.color[i];
    // Directions are in view space and baseNormal is already in world space, so each direction is
    // rotated before the sum. The sine in baseNormal and the cosine in cornerNormalFactor balance
    // the two parts.
    const auto normal = [&](const Vector3f& d) { return in.baseNormal + viewToWorld.MultiplyVector3(d) * in.cornerNormalFactor; };
    WriteCorner(out[0], corners[0], normal(directions[0]), color, a.uL, a.vT, b.uL, b.vT, blend);
    WriteCorner(out[1], corners[1], normal(directions[1]), color, a.uR, a.vT, b.uR, b.vT, blend);
    WriteCorner(out[2], corners[2], normal(directions[2]), color, a.uR, a.vB, b.uR, b.vB, blend);
    WriteCorner(out[3], corners[3], normal(directions[3]), color, a.uL, a.vB, b.uL, b.vB, blend);
}

// The mode is a template argument, so the loop carries no per-particle mode test. The range
// selects particles only: out points at the first vertex to write and is not offset by from.
template <int mode>
void GenerateParticleGeometry(const ParticleSystemGeomConstInputData& in, const ParticleSystemRendererData& data,
                              const Matrix4x4f& toView, const Matrix4x4f& viewToWorld,
                              const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& temp,
                              ParticleSystemVertex* out, size_t from, size_t count)
{
    for (size_t i = from; i < from + count; ++i, out += 4)
    {
        const Vector3f c = toView.MultiplyPoint3(particles.position[i]);
        const float unlimited = temp.size[i];
        // In perspective the limit grows with distance, because c.z is negative in front of the
        // camera and so is maxSizeAtDepth. With a far plane width of 1000, maxParticleSize 0.5 and
        // far clip 1000, a particle at z = -10 is held to size 5.
        const float s = std::min(unlimited, in.maxSizeConstant + in.maxSizeAtDepth * c.z);
        const float h = s / 2.0f;
        Vector3f corners[4], directions[4];
        if constexpr (mode == kParticleRenderModeBillboard)
        {
            const float cs = std::cos(particles.rotation[i]), sn = std::sin(particles.rotation[i]);
            // These are the corners (-1, 1), (1, 1), (1, -1), (-1, -1) turned by the rotation,
            // clockwise for positive angles. Their length is the square root of 2, which Setup
            // offsets in cornerNormalFactor; changing one requires changing the other.
            const Vector3f d[4] = {Vector3f(sn - cs, sn + cs, 0), Vector3f(sn + cs, cs - sn, 0),
                                   Vector3f(cs - sn, -(sn + cs), 0), Vector3f(-(sn + cs), sn - cs, 0)};
            for (int k = 0; k < 4; ++k)
            {
                corners[k] = c + d[k] * h;
                directions[k] = d[k];
            }
        }
        else if constexpr (mode == kParticleRenderModeStretch)
        {
            const Vector3f v = toView.MultiplyVector3(particles.velocity[i] + particles.animatedVelocity[i]) -
                               in.cameraVelocity * data.cameraVelocityScale;
            Vector3f tail = c;
            Vector3f n(0, 0, 0);
            const float sqr = SqrMagnitude(v);
            if (sqr > Vector3f::epsilon)
            {
                const float length = std::sqrt(sqr);
                // The tail trails by velocityScale * speed + lengthScale * size. Speed 4, size 1
                // and scales 0.5 and 2 give a factor of 1, so 4 units. The unlimited size is used
                // here, so the screen-size limit narrows the quad without shortening it.
                tail = c - v * (data.velocityScale + data.lengthScale * unlimited / length);
                // The cross product is perpendicular to the plane through the eye, head and tail;
                // dropping its z gives a width axis in the screen plane.
                const Vector3f cr = Cross(tail, c);
                const float planar = std::sqrt(cr.x * cr.x + cr.y * cr.y);
                // When eye, head and tail are in line there is no width axis. n then stays zero
                // and the quad collapses to no area instead of dividing by zero.
                if (planar > 0.0f)
                    n = Vector3f(cr.x / planar, cr.y / planar, 0.0f);
            }
            else
            {
                // With no relative velocity the tail equals the head, so the quad has no area
                // whatever n is; this value just keeps the directions defined.
                n = Vector3f(1, 0, 0);
            }
            corners[0] = c + n * h;
            corners[1] = tail + n * h;
            corners[2] = tail - n * h;
            corners[3] = c - n * h;
            directions[0] = directions[1] = n;
            directions[2] = directions[3] = -n;
        }
        else
        {
            // The extra quarter of pi points the two perpendicular axes at the corners, so at
            // rotation 0 the edges run along planeAxisU and planeAxisW. Each corner lies h from
            // the centre.
            const float b = particles.rotation[i] + 0.7853982f;
            const Vector3f e1 = in.planeAxisU * std::cos(b) + in.planeAxisW * std::sin(b);
            const Vector3f e2 = in.planeAxisW * std::cos(b) - in.planeAxisU * std::sin(b);
            corners[0] = c + e1 * h;
            corners[1] = c + e2 * h;
            corners[2] = c - e1 * h;
            corners[3] = c - e2 * h;
            directions[0] = e1;
            directions[1] = e2;
            directions[2] = -e1;
            directions[3] = -e2;
        }
        WriteQuad(out, in, viewToWorld, temp, i, corners, directions);
    }
}

// The key has two lives in Sort: first the value to sort by, then the slot the particle must move
// to.
struct ParticleSort
{
    int index;
    int key;
};
}  // namespace

// Must run before DrawParticlesInternal, and again whenever the camera, renderer settings or tile
// counts change, since the results are stored rather than recomputed.
void ParticleSystemGeomConstInputData::Setup(const ParticleSystemCameraInput& camera,
                                             const ParticleSystemRendererData& renderer, int tilesX, int tilesY,
                                             bool sheetIndex)
{
    viewMatrix = camera.viewMatrix;
    cameraVelocity = viewMatrix.MultiplyVector3(camera.cameraVelocity);
    // Tile counts come from module settings; a grid needs at least one tile.
    numTilesX = std::max(tilesX, 1);
    numTilesY = std::max(tilesY, 1);
    numTiles = static_cast<float>(numTilesX * numTilesY);
    invNumTilesX = 1.0f / static_cast<float>(numTilesX);
    invNumTilesY = 1.0f / static_cast<float>(numTilesY);
    const float width = camera.farPlaneWidth * renderer.maxParticleSize;
    if (camera.orthographic)
    {
        maxSizeAtDepth = 0.0f;
        maxSizeConstant = width;
    }
    else
    {
        maxSizeAtDepth = -width / camera.farClip;
        maxSizeConstant = 0.0f;
    }
    if (renderer.renderMode == kParticleRenderModeVerticalBillboard)
    {
        const Vector3f z = viewMatrix.MultiplyVector3(Vector3f::zAxis);
        const Vector3f cr = Cross(Vector3f::yAxis, z);
        const float m = Magnitude(cr);
        // A cross product near zero has no usable direction; the zero axis flattens the quads to
        // lines rather than producing undefined coordinates.
        const Vector3f h = m > Vector3f::epsilon ? cr / m : Vector3f::zero;
        planeAxisU = viewMatrix.MultiplyVector3(h);
        planeAxisW = viewMatrix.MultiplyVector3(Vector3f::yAxis);
    }
    else
    {
        planeAxisU = viewMatrix.MultiplyVector3(Vector3f(-1, 0, 0));
        planeAxisW = viewMatrix.MultiplyVector3(Vector3f::zAxis);
    }
    usesSheetIndex = sheetIndex;
    // normalDirection 1 gives 90 degrees, so every corner shares the base normal; 0 gives normals
    // that point outwards along the corner directions.
    const float a = renderer.normalDirection * 90.0f * kGeometryPi / 180.0f;
    cornerNormalFactor = std::cos(a);
    if (renderer.renderMode == kParticleRenderModeBillboard)
        cornerNormalFactor *= 0.70710677f;
    Vector3f n = Vector3f::zAxis;
    if (renderer.renderMode == kParticleRenderModeHorizontalBillboard ||
        renderer.renderMode == kParticleRenderModeVerticalBillboard)
    {
        const Vector3f cr = Cross(planeAxisU, planeAxisW);
        const float m = Magnitude(cr);
        n = m > Vector3f::epsilon ? cr / m : Vector3f::zero;
    }
    Matrix4x4f viewToWorld;
    // A view matrix without an inverse falls back to identity, which keeps the normals finite.
    if (!InvertMatrix4x4_General3D(viewMatrix.GetPtr(), viewToWorld.GetPtr()))
        viewToWorld = Matrix4x4f::identity;
    baseNormal = viewToWorld.MultiplyVector3(n) * std::sin(a);
}

void DrawParticlesInternal(const ParticleSystemGeomConstInputData& in, const ParticleSystemRendererData& data,
                           const Matrix4x4f& toView, const Matrix4x4f& viewToWorld,
                           const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& temp,
                           ParticleSystemVertex* out, size_t from, size_t count, int renderMode)
{
    switch (renderMode)
    {
        case kParticleRenderModeBillboard:
            GenerateParticleGeometry<kParticleRenderModeBillboard>(in, data, toView, viewToWorld, particles, temp, out,
                                                                   from, count);
            break;
        case kParticleRenderModeStretch:
            GenerateParticleGeometry<kParticleRenderModeStretch>(in, data, toView, viewToWorld, particles, temp, out,
                                                                 from, count);
            break;
        case kParticleRenderModeHorizontalBillboard:
        // Both plane modes share one instance, because they differ just in the axes Setup stored.
        case kParticleRenderModeVerticalBillboard:
            GenerateParticleGeometry<kParticleRenderModeHorizontalBillboard>(in, data, toView, viewToWorld, particles,
                                                                             temp, out, from, count);
            break;
        default: break;
    }
}

// Positions go through s, normals and tangents through r, and neither vector is renormalised. The
// caller provides room for 6 floats a vertex, plus 3 with normals and 4 with tangents.
template <bool normals, bool tangents>
size_t TransformParticleMesh(const ParticleMeshData& mesh, ColorRGBA32 color, const Matrix4x4f& s,
                             const Matrix4x4f& r, float* out)
{
    float* start = out;
    // Adding 1 lets a shift replace the division by 255 while keeping white neutral: 200 with 255
    // stays 200, and 200 with 127 gives 100.
    const auto tint = [](uint8_t p, uint8_t v) { return static_cast<uint8_t>((p * (v + 1)) >> 8); };
    for (int v = 0; v < mesh.vertexCount; ++v)
    {
        const Vector3f p = s.MultiplyPoint3(mesh.positions ? mesh.positions[v] : Vector3f::zero);
        *out++ = p.x;
        *out++ = p.y;
        *out++ = p.z;
        if constexpr (normals)
        {
            const Vector3f n = r.MultiplyVector3(mesh.normals ? mesh.normals[v] : Vector3f::zero);
            *out++ = n.x;
            *out++ = n.y;
            *out++ = n.z;
        }
        const ColorRGBA32 vc = mesh.colors ? mesh.colors[v] : ColorRGBA32(255, 255, 255, 255);
        const ColorRGBA32 c(tint(color.r, vc.r), tint(color.g, vc.g), tint(color.b, vc.b), tint(color.a, vc.a));
        // The four colour bytes are copied bit for bit into one float slot; a numeric conversion
        // would destroy them.
        std::memcpy(out++, &c, sizeof(c));
        *out++ = mesh.uvs ? mesh.uvs[2 * v] : 0.0f;
        *out++ = mesh.uvs ? mesh.uvs[2 * v + 1] : 0.0f;
        if constexpr (tangents)
        {
            const float* t = mesh.tangents ? mesh.tangents + 4 * v : nullptr;
            const Vector3f tv = r.MultiplyVector3(t ? Vector3f(t[0], t[1], t[2]) : Vector3f::zero);
            *out++ = tv.x;
            *out++ = tv.y;
            *out++ = tv.z;
            *out++ = t ? t[3] : 0.0f;
        }
    }
    return static_cast<size_t>(out - start);
}

// The template body is visible in this source file alone, so other callers can link just to the
// combinations instantiated here.
template size_t TransformParticleMesh<true, true>(const ParticleMeshData&, ColorRGBA32, const Matrix4x4f&,
                                                  const Matrix4x4f&, float*);
template size_t TransformParticleMesh<true, false>(const ParticleMeshData&, ColorRGBA32, const Matrix4x4f&,
                                                   const Matrix4x4f&, float*);
template size_t TransformParticleMesh<false, false>(const ParticleMeshData&, ColorRGBA32, const Matrix4x4f&,
                                                    const Matrix4x4f&, float*);

void Sort(const Matrix4x4f& toView, ParticleSystemParticles& particles, ParticleSystemSortMode mode,
          ParticleSystemParticlesTempData* temp, bool withTempData)
{
    if (mode == kParticleSortModeNone)
        return;
    const size_t count = particles.array_size();
    // This is the third row of the matrix, so the dot product is view-space z without the
    // translation, which is equal for all particles and cannot alter the order. Ascending z puts
    // the farthest first.
    const Vector3f viewZ(toView.m_Data[2], toView.m_Data[6], toView.m_Data[10]);
    std::vector<ParticleSort> entries(count);
    for (size_t i = 0; i < count; ++i)
    {
        float value;
        if (mode == kParticleSortModeByDistance)
            value = Dot(viewZ, particles.position[i]);
        else
        {
            const float age = particles.startLifetime[i] - particles.lifetime[i];
            value = mode == kParticleSortModeYoungestFirst ? age : -age;
        }
        // Keys of damaged positions (NaN, beyond the int range) sort as 0
        // rather than through an undefined conversion.
        const float scaled = value * 40000.0f;
        // Integer keys also keep the comparison a valid ordering, which NaN floats would break.
        // Values closer than 1/40000 can tie, and std::sort leaves the order of ties unspecified.
        const int key = std::fabs(scaled) < 2.0e9f ? static_cast<int>(scaled) : 0;
        entries[i] = {static_cast<int>(i), key};
    }
    std::sort(entries.begin(), entries.end(), [](const ParticleSort& a, const ParticleSort& b) { return a.key < b.key; });
    // Turns the sorted list into destinations by overwriting the keys, while index stays intact
    // for the rest of the loop. Keys 30, 10, 20 sort to indices 1, 2, 0, so the particles'
    // destinations become 2, 0, 1.
    for (size_t p = 0; p < count; ++p)
        entries[entries[p].index].key = static_cast<int>(p);
    for (size_t i = 0; i < count; ++i)
    {
        // Each swap puts one entry in its final slot, so the loop ends after fewer than count
        // swaps overall and needs no second copy of the particle arrays. Entries and particles
        // must be swapped together, or the destinations would describe the wrong particles.
        while (entries[i].key != static_cast<int>(i))
        {
            const size_t target = static_cast<size_t>(entries[i].key);
            std::swap(entries[i], entries[target]);
            particles.element_swap(i, target);
            if (withTempData && temp != nullptr)
                temp->element_swap(i, target);
        }
    }
}
