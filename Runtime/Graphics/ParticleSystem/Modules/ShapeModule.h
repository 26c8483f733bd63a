// ShapeModule: where new particles start and which way they leave: a
// random point of a sphere, hemisphere, cone, box or cached mesh in the
// emitter's local space, and the shape's direction there.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/Graphics/ParticleSystem/Rand.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class Mesh;
struct ParticleSystemParticles;

enum ShapeType
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9,
};

enum MeshDistributionMode
{
    kMeshDistributionVertices = 0,
    kMeshDistributionEdges = 1,
    kMeshDistributionTriangles = 2,
};

struct ParticleSystemEmitterMeshVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

struct MeshTriangleData
{
    float area;
    uint16_t indices[3];
};

struct ShapeModule
{
    bool enabled = false;
    int type = kShapeCone;
    float radius = 1.0f;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
    int meshDistributionMode = kMeshDistributionVertices;
    // The emitting mesh, not owned. ResolveMesh looks it up on the main
    // thread before the frame's jobs; Start and the bounds, which may run
    // on a job thread, read only what it found.
    PPtr<Mesh> mesh;
    bool meshResolved = false;
    // The emitting mesh's caches; mesh emission runs only while the mesh is
    // resolved and both hold entries, and every triangle index is below the
    // vertex count.
    dynamic_array<ParticleSystemEmitterMeshVertex> meshVertices;
    dynamic_array<MeshTriangleData> meshTriangles;
    float meshTotalArea = 0.0f;
    // The resolved mesh's bounds in mesh space, for the procedural bounds.
    AABB meshBounds;
    bool randomDirection = false;
    Rand random;

    static const char* GetTypeString() { return "ShapeModule"; }

    // The emitting mesh's caches are filled from the mesh, not stored.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(meshDistributionMode, "placementMode");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
    }

    // Main thread: whether mesh leads to a mesh, and that mesh's bounds.
    void ResolveMesh();
    void Start(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
               ParticleSystemParticles& particles, const Matrix4x4f& localToWorld, size_t fromIndex, float t);
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& emitterScale, Vector2f travel) const;
};

void EmitterStoreData(const Matrix4x4f& localToWorld, const Vector3f& emitterScale, ParticleSystemParticles& particles,
                      size_t index, Vector3f& position, Vector3f& direction, Rand& random, bool randomizeDirection);
