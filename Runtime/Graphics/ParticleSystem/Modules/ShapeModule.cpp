// The emitter shapes. Every draw comes from the module's generator in a
// fixed order, so one seed and one sequence of emissions give the same
// particles.
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/Color.h"

namespace
{
// Places new particles on an emitter shape and turns their speed into a velocity. Start picks a
// local position and direction per particle from the helpers here, and EmitterStoreData scales,
// transforms and adds them to the particle arrays. Position and speed must already be set, because
// the offset is added to the one and only the length of the other is kept.
// CalculateProceduralBounds repeats the shape geometry without random draws, so a change to a
// shape in Start needs the matching change there.
const float kShapeTwoPi = 6.2831855f;

float RandomFloatInRange(Rand& r, float min, float max)
{
    // The draw weights min, not max: a draw of 1 gives min and a draw of 0 gives max. Swapping the
    // weights would keep the range but change the particles a seed produces.
    const float t = r.GetFloat();
    return min * t + (1.0f - t) * max;
}

Vector3f RandomPointOnUnitSphere(Rand& r)
{
    // A uniform height and a uniform angle cover the sphere evenly, since bands of equal height
    // have equal area. The clamp keeps rounding from handing sqrt a negative number.
    const float z = RandomFloatInRange(r, -1.0f, 1.0f);
    const float a = RandomFloatInRange(r, 0.0f, kShapeTwoPi);
    const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3f(s * std::cos(a), s * std::sin(a), z);
}

Vector2f RandomPointInUnitDisc(Rand& r)
{
    const float a = RandomFloatInRange(r, 0.0f, kShapeTwoPi);
    // The square root evens out the density over the disc: a value of 0.25 gives radius 0.5, the
    // circle that holds a quarter of the area. Without it points would crowd the centre.
    const float s = std::sqrt(RandomFloatInRange(r, 0.0f, 1.0f));
    return Vector2f(std::cos(a) * s, std::sin(a) * s);
}

// Vectors no longer than epsilon become zero instead of being divided by a tiny length, so a
// particle without a usable direction ends up with no velocity.
Vector3f UnitOrZero(const Vector3f& v)
{
    const float m = Magnitude(v);
    return m > Vector3f::epsilon ? v / m : Vector3f::zero;
}

Vector2f UnitCircle(float a)
{
    const float x = std::cos(a), y = std::sin(a);
    const float m = std::sqrt(x * x + y * y);
    return m > Vector3f::epsilon ? Vector2f(x / m, y / m) : Vector2f(0.0f, 0.0f);
}

// Scales c by m without a division. Adding 1 makes m = 255 leave c unchanged, while m = 0 gives 0;
// c = 200 with m = 127 gives 200 * 128 >> 8 = 100.
uint8_t MeshTint(uint8_t c, uint8_t m)
{
    return static_cast<uint8_t>((c * (m + 1)) >> 8);
}

void GetPositionMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& color,
                     const ParticleSystemEmitterMeshVertex* vertices, const MeshTriangleData* triangles,
                     size_t triangleCount, float totalArea, Rand& random, bool onEdge)
{
    // Picks a triangle in proportion to its area: the target falls somewhere in the total, and the
    // first running sum to reach it wins. With areas 1 and 3, a target of 2.5 picks the second. If
    // rounding leaves the sum short of the target, triangle 0 stays chosen.
    const float target = RandomFloatInRange(random, 0.0f, totalArea);
    size_t chosen = 0;
    float sum = 0.0f;
    for (size_t i = 0; i < triangleCount; ++i)
    {
        sum += triangles[i].area;
        if (sum >= target)
        {
            chosen = i;
            break;
        }
    }
    const MeshTriangleData& tri = triangles[chosen];
    float u = random.GetFloat();
    float v = random.GetFloat();
    // Two free draws cover a parallelogram, so the half outside the triangle is folded back. u =
    // 0.8, v = 0.6 becomes 0.2 and 0.4, leaving w = 0.4 rather than a negative weight.
    if (u + v > 1.0f)
    {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    const float w = 1.0f - u - v;
    float weights[3] = {u, v, w};
    if (onEdge)
    {
        // Moves the point onto an edge by dropping one corner's weight and giving half of it to
        // each of the others, so the sum stays 1. Weights 0.2, 0.4, 0.4 become 0.4, 0, 0.6 in case
        // 0. This takes one more draw than triangle mode.
        switch (random.Get() % 3u)
        {
            case 0: weights[0] = u + v / 2; weights[1] = 0; weights[2] = w + v / 2; break;
            case 1: weights[0] = 0; weights[1] = v + u / 2; weights[2] = w + u / 2; break;
            default: weights[0] = u + w / 2; weights[1] = v + w / 2; weights[2] = 0; break;
        }
    }
    position = normal = Vector3f::zero;
    ColorRGBAf c(0, 0, 0, 0);
    for (int k = 0; k < 3; ++k)
    {
        const ParticleSystemEmitterMeshVertex& vertex = vertices[tri.indices[k]];
        position += vertex.position * weights[k];
        // The blended normal is not unit length; EmitterStoreData normalizes it.
        normal += vertex.normal * weights[k];
        c.r += vertex.color.r / 255.0f * weights[k];
        c.g += vertex.color.g / 255.0f * weights[k];
        c.b += vertex.color.b / 255.0f * weights[k];
        c.a += vertex.color.a / 255.0f * weights[k];
    }
    color.Set(c);
}
}  // namespace

// Changes position and direction in place: on return position is the transformed offset from the
// emitter's origin and direction is unit length or zero.
void EmitterStoreData(const Matrix4x4f& m, const Vector3f& emitterScale, ParticleSystemParticles& particles, size_t i,
                      Vector3f& position, Vector3f& direction, Rand& random, bool randomizeDirection)
{
    if (randomizeDirection)
        direction = RandomPointOnUnitSphere(random);
    direction = UnitOrZero(direction);
    const Vector3f scaled(position.x * emitterScale.x, position.y * emitterScale.y, position.z * emitterScale.z);
    const Vector3f translation = m.GetPosition();
    // The translation is taken out again because the result is added to the position the particle
    // already holds.
    position = m.MultiplyPoint3(scaled) - translation;
    particles.position[i] += position;
    // Only the length of the old velocity matters. A zero direction therefore stops the particle,
    // and any scale in the matrix also scales the speed.
    const float speed = Magnitude(particles.velocity[i]);
    particles.velocity[i] = m.MultiplyVector3(direction * speed);
    if (particles.usesAxisOfRotation)
    {
        Vector3f axis = Cross(Vector3f::zAxis, direction);
        // A direction within about 6 degrees of the z axis gives too short a cross product to
        // normalize reliably. The offset is tried next, then the fixed y axis, so Normalize is not
        // given a near-zero vector.
        if (static_cast<double>(SqrMagnitude(axis)) <= 0.01)
            axis = Cross(Vector3f::zAxis, position);
        if (static_cast<double>(SqrMagnitude(axis)) <= 0.01)
            axis = Vector3f::yAxis;
        particles.axisOfRotation[i] = Normalize(axis);
    }
}

void ShapeModule::ResolveMesh()
{
    // The pointer is resolved once into a local, so the flag and the bounds describe the same
    // mesh.
    const Mesh* resolved = mesh;
    meshResolved = resolved != nullptr;
    meshBounds = meshResolved ? resolved->GetLocalAABB() : AABB(Vector3f::zero, Vector3f::zero);
}

void ShapeModule::Start(const ParticleSystemReadOnlyState&, const ParticleSystemState& state,
                        ParticleSystemParticles& particles, const Matrix4x4f& m, size_t fromIndex, float)
{
    const size_t count = particles.array_size();
    const Vector3f& scale = state.emitterScale;
    if (type == kShapeMesh)
    {
        if (!meshResolved || meshVertices.empty() || meshTriangles.empty())
            return;
        if (meshDistributionMode < kMeshDistributionVertices || meshDistributionMode > kMeshDistributionTriangles)
            return;
        for (size_t i = fromIndex; i < count; ++i)
        {
            Vector3f position, direction;
            ColorRGBA32 color;
            if (meshDistributionMode == kMeshDistributionVertices)
            {
                // Each cache entry is equally likely whatever the triangle sizes, so densely
                // modelled areas emit more.
                const ParticleSystemEmitterMeshVertex& v = meshVertices[random.Get() % meshVertices.size()];
                position = v.position;
                direction = v.normal;
                color = v.color;
            }
            else
            {
                GetPositionMesh(position, direction, color, meshVertices.data(), meshTriangles.data(),
                                meshTriangles.size(), meshTotalArea, random,
                                meshDistributionMode == kMeshDistributionEdges);
            }
            EmitterStoreData(m, scale, particles, i, position, direction, random, randomDirection);
            ColorRGBA32& c = particles.color[i];
            // The mesh colour multiplies the start colour already in the particle, so that colour
            // has to be set first.
            c = ColorRGBA32(MeshTint(c.r, color.r), MeshTint(c.g, color.g), MeshTint(c.b, color.b),
                            MeshTint(c.a, color.a));
        }
        return;
    }
    const float theta = (angle / 360.0f) * kShapeTwoPi;
    const float s = std::sin(theta), c = std::cos(theta);
    const float r = radius;
    for (size_t i = fromIndex; i < count; ++i)
    {
        Vector3f position, direction;
        bool randomize = randomDirection;
        switch (type)
        {
            case kShapeSphere:
            case kShapeHemisphere:
            {
                const Vector3f u = RandomPointOnUnitSphere(random);
                // The cube root fills the ball evenly by volume: a draw of 0.125 gives half the
                // radius, which encloses an eighth of the volume.
                const float k = std::pow(random.GetFloat(), 0.33333334f);
                position = u * (r * k);
                break;
            }
            case kShapeSphereShell:
            case kShapeHemisphereShell: position = RandomPointOnUnitSphere(random) * r; break;
            case kShapeCone:
            {
                const Vector2f p = RandomPointInUnitDisc(random);
                // Reusing the base point fans the particles out: the centre leaves along z and the
                // rim tilts by the full angle. A random direction is a second disc point, still
                // inside the cone, so randomize is cleared to keep EmitterStoreData from replacing
                // it with one from the whole sphere.
                const Vector2f d = randomDirection ? RandomPointInUnitDisc(random) : p;
                position = Vector3f(r * p.x, r * p.y, 0.0f);
                direction = Vector3f(s * d.x, s * d.y, c);
                randomize = false;
                break;
            }
            case kShapeBox:
            {
                // Separate locals fix the order of the draws, as C++ leaves the evaluation order
                // of constructor arguments unspecified.
                const float x = RandomFloatInRange(random, -boxX / 2, boxX / 2);
                const float y = RandomFloatInRange(random, -boxY / 2, boxY / 2);
                const float z = RandomFloatInRange(random, -boxZ / 2, boxZ / 2);
                position = Vector3f(x, y, z);
                direction = Vector3f::zAxis;
                break;
            }
            case kShapeConeShell:
            {
                const Vector2f n = UnitCircle(RandomFloatInRange(random, 0.0f, kShapeTwoPi));
                const Vector2f d = randomDirection ? RandomPointInUnitDisc(random) : n;
                position = Vector3f(r * n.x, r * n.y, 0.0f);
                direction = Vector3f(s * d.x, s * d.y, c);
                randomize = false;
                break;
            }
            case kShapeConeVolume:
            {
                const Vector2f p = RandomPointInUnitDisc(random);
                direction = Vector3f(s * p.x, s * p.y, c);
                const float l = length * random.GetFloat();
                // The start point slides from the base along its own direction by up to length.
                // Unlike the flat cones, randomize stays as set, so a random direction here may
                // point anywhere.
                position = Vector3f(r * p.x, r * p.y, 0.0f) + UnitOrZero(direction) * l;
                break;
            }
            case kShapeConeVolumeShell:
            {
                const Vector2f n = UnitCircle(RandomFloatInRange(random, 0.0f, kShapeTwoPi));
                direction = Vector3f(s * n.x, s * n.y, c);
                const float l = length * random.GetFloat();
                position = Vector3f(r * n.x, r * n.y, 0.0f) + UnitOrZero(direction) * l;
                break;
            }
            // An unknown type ends the whole call and leaves the particles as they were.
            default: return;
        }
        // Folding z upward has to come before direction is copied from position, or half of the
        // particles would leave downwards.
        if (type == kShapeHemisphere || type == kShapeHemisphereShell)
            position.z = std::fabs(position.z);
        // Relies on the four sphere and hemisphere types having the lowest enum values. They leave
        // outwards from the centre, and the later normalizing removes the radius.
        if (type <= kShapeHemisphereShell)
            direction = position;
        EmitterStoreData(m, scale, particles, i, position, direction, random, randomize);
    }
}

void ShapeModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& emitterScale, Vector2f travel) const
{
    const float r = radius;
    const float theta = (angle / 360.0f) * kShapeTwoPi;
    const float s = std::sin(theta), c = std::cos(theta);
    // A type the switch doesn't know keeps the incoming box as its start box.
    Vector3f lo = bounds.m_Min, hi = bounds.m_Max;
    switch (type)
    {
        case kShapeSphere:
        case kShapeSphereShell: lo = Vector3f(-r, -r, -r); hi = Vector3f(r, r, r); break;
        case kShapeHemisphere:
        case kShapeHemisphereShell: lo = Vector3f(-r, -r, 0); hi = Vector3f(r, r, r); break;
        case kShapeCone:
        case kShapeConeShell: lo = Vector3f(-r, -r, -0.0f); hi = Vector3f(r, r, 0); break;
        case kShapeBox: hi = Vector3f(boxX, boxY, boxZ) * 0.5f; lo = -hi; break;
        case kShapeMesh:
            lo = meshResolved ? meshBounds.m_Center - meshBounds.m_Extent : Vector3f::zero;
            hi = meshResolved ? meshBounds.m_Center + meshBounds.m_Extent : Vector3f::zero;
            break;
        case kShapeConeVolume:
        case kShapeConeVolumeShell:
        {
            // The farthest start lies length along the rim direction. Radius 1, length 5 and angle
            // 25 give a side of about 1 + 5 * 0.423 = 3.11 and a height of about 4.53.
            const float side = r + length * s;
            hi = Vector3f(side, side, length * c);
            lo = Vector3f(-side, -side, -0.0f);
            break;
        }
        default: break;
    }
    lo = Vector3f(lo.x * emitterScale.x, lo.y * emitterScale.y, lo.z * emitterScale.z);
    hi = Vector3f(hi.x * emitterScale.x, hi.y * emitterScale.y, hi.z * emitterScale.z);

    const float inf = std::numeric_limits<float>::infinity();
    Vector3f dlo(inf, inf, inf), dhi(-inf, -inf, -inf);
    const bool isCone = type == kShapeCone || type == kShapeConeShell;
    // Flat cones are left out because their random directions stay inside the cone.
    if (randomDirection && !isCone)
    {
        dlo = Vector3f(-1, -1, -1);
        dhi = Vector3f(1, 1, 1);
        travel = Vector2f(std::fabs(travel.x), std::fabs(travel.y));
    }
    else
    {
        switch (type)
        {
            case kShapeSphere:
            case kShapeSphereShell:
            case kShapeMesh: dlo = Vector3f(-1, -1, -1); dhi = Vector3f(1, 1, 1); break;
            case kShapeHemisphere:
            case kShapeHemisphereShell: dlo = Vector3f(-1, -1, 0); dhi = Vector3f(1, 1, 1); break;
            case kShapeCone:
            case kShapeConeShell:
            case kShapeConeVolume:
            // For angles up to 90 degrees the sideways part of a unit direction stays within s,
            // while z reaches 1 on the axis, not just c.
            case kShapeConeVolumeShell: dlo = Vector3f(-s, -s, 0); dhi = Vector3f(s, s, 1); break;
            case kShapeBox: dlo = Vector3f(0, 0, 0); dhi = Vector3f(0, 0, 1); break;
            default: break;
        }
    }
    const float a = travel.x, b = travel.y;
    for (int k = 0; k < 3; ++k)
    {
        // Takes the widest of the start box, that box moved by the far travel b, and the travel a
        // on its own. A sphere of radius 1 with travel (0, 5) gives -6 to 6 on each axis.
        bounds.m_Min[k] = std::min({lo[k], lo[k] + b * dlo[k], a * dlo[k], a * dhi[k]});
        bounds.m_Max[k] = std::max({hi[k], hi[k] + b * dhi[k], a * dlo[k], a * dhi[k]});
    }
}
