// Turning particles into vertices: four view-space vertices per particle
// for the billboard modes (screen-aligned, stretched along the velocity,
// horizontal, vertical), one transformed copy of a mesh per particle for
// mesh particles, and the draw-order sort that runs before either.
#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

struct ParticleSystemParticles;
struct ParticleSystemParticlesTempData;

enum ParticleSystemRenderMode
{
    kParticleRenderModeBillboard = 0,
    kParticleRenderModeStretch = 1,
    kParticleRenderModeHorizontalBillboard = 2,
    kParticleRenderModeVerticalBillboard = 3,
    kParticleRenderModeMesh = 4,
};

enum ParticleSystemSortMode
{
    kParticleSortModeNone = 0,
    kParticleSortModeByDistance = 1,
    kParticleSortModeYoungestFirst = 2,
    kParticleSortModeOldestFirst = 3,
};

struct ParticleSystemRendererData
{
    int renderMode = kParticleRenderModeBillboard;
    int sortMode = kParticleSortModeNone;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float sortingFudge = 0.0f;
    float normalDirection = 1.0f;
};

// The vertex of a chunk with position, normal, colour, first texture
// coordinate and tangent; the tangent carries the next sheet frame's
// coordinate and the blend towards it.
struct ParticleSystemVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv[2];
    float tangent[4];
};
static_assert(sizeof(ParticleSystemVertex) == 52, "the chunk's vertex layout is 52 bytes");

// What the camera, the system and the renderer fix for one draw.
struct ParticleSystemCameraInput
{
    Matrix4x4f viewMatrix = Matrix4x4f::identity;
    Vector3f cameraVelocity = Vector3f::zero;  // world space
    float farPlaneWidth = 1.0f;
    float farClip = 1000.0f;
    bool orthographic = false;
};

struct ParticleSystemGeomConstInputData
{
    Matrix4x4f viewMatrix;
    Vector3f cameraVelocity;  // view space
    int numTilesX = 1;
    int numTilesY = 1;
    float numTiles = 1.0f;
    float invNumTilesX = 1.0f;
    float invNumTilesY = 1.0f;
    float maxSizeAtDepth = 0.0f;
    float maxSizeConstant = 0.0f;
    Vector3f planeAxisU;
    Vector3f planeAxisW;
    bool usesSheetIndex = false;
    float cornerNormalFactor = 0.0f;
    Vector3f baseNormal;

    void Setup(const ParticleSystemCameraInput& camera, const ParticleSystemRendererData& renderer, int tilesX,
               int tilesY, bool sheetIndex);
};

// Writes 4 vertices per particle of [from, from + count) for render modes 0
// to 3; any other mode writes nothing.
void DrawParticlesInternal(const ParticleSystemGeomConstInputData& constInput,
                           const ParticleSystemRendererData& rendererData, const Matrix4x4f& toView,
                           const Matrix4x4f& viewToWorld, const ParticleSystemParticles& particles,
                           const ParticleSystemParticlesTempData& temp, ParticleSystemVertex* out, size_t from,
                           size_t count, int renderMode);

// A mesh as mesh particles read it; a missing channel is null and reads a
// zero vector, a zero texture coordinate or white.
struct ParticleMeshData
{
    int vertexCount = 0;
    const Vector3f* positions = nullptr;
    const Vector3f* normals = nullptr;
    const float* tangents = nullptr;  // four floats a vertex
    const ColorRGBA32* colors = nullptr;
    const float* uvs = nullptr;  // two floats a vertex
    int indexCount = 0;
    const uint16_t* indices = nullptr;
};

// One particle's copy of the mesh into out (vertex layout: position,
// [normal], colour, uv, [tangent]); returns the floats written.
template <bool normals, bool tangents>
size_t TransformParticleMesh(const ParticleMeshData& mesh, ColorRGBA32 color, const Matrix4x4f& s,
                             const Matrix4x4f& r, float* out);

// Reorders the particles (and, withTempData, the temporary arrays) into
// draw order: what comes first is drawn first, underneath.
void Sort(const Matrix4x4f& toView, ParticleSystemParticles& particles, ParticleSystemSortMode mode,
          ParticleSystemParticlesTempData* temp, bool withTempData);
