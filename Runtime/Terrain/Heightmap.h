// Heightmap: the height samples of one terrain and what is derived from
// them: height and normal queries, the per-patch level-of-detail error and
// height range, patch boxes and the patch index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

class TerrainData;
class TerrainRenderer;
class VBO;
struct SubMesh;

// The height field's physics material. The 3D material class is not part of
// this build, so the reference is kept as its stored pointer fields only.
struct PhysicMaterialReference
{
    int instanceID = 0;
    static const char* GetTypeString() { return "PPtr<PhysicMaterial>"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferPPtrFields(instanceID, transfer);
    }
};

class Heightmap
{
public:
    // A height value of this size stands for the full height m_Scale.y.
    static constexpr float kMaxHeight = 32766.0f;
    // Patches span 16 sample intervals, 17 samples a side.
    static constexpr int kPatchSize = 17;

    explicit Heightmap(TerrainData* terrainData) : m_TerrainData(terrainData) {}
    virtual ~Heightmap() = default;
    virtual void AwakeFromLoad() {}

    float GetHeight(int x, int y) const;
    float GetInterpolatedHeight(float fx, float fy) const;
    Vector3f GetInterpolatedNormal(float fx, float fy) const;
    Vector3f CalculateNormalSobel(int x, int y) const;
    // Across the terrain's borders the samples come from the neighbouring
    // terrains of the renderer's camera, so edge normals match them.
    Vector3f CalculateNormalSobelRespectingNeighbors(int x, int y, const TerrainRenderer* renderer) const;
    float GetHeightRespectingNeighbors(int x, int y, const TerrainRenderer* renderer) const;
    Vector3f GetSize() const;

    int GetPatchIndex(int x, int y, int level) const { return PatchIndex(m_Levels, x, y, level); }
    // Patches are stored level by level from the finest, each level row by
    // row (y), each row by x.
    static int PatchIndex(int levels, int x, int y, int level);
    int GetTotalPatchCount() const;
    float GetMaximumHeightError(int x, int y, int level) const;
    AABB GetBounds(int x, int y, int level) const;

    void GetPatchData(int x, int y, int level, float* out) const;
    static float InterpolatePatchHeight(const float* samples, float u, float v);
    float ComputeMaximumHeightError(int x, int y, int level) const;
    void RecalculateMinMaxHeight(int x, int y, int level);
    void RecomputeInvalidPatches(std::vector<int>& recomputed);

    // The 289 vertices of a patch (position, normal, texture coordinates;
    // the lightmap coordinates are the same), its box and vertex count.
    void UpdatePatchMesh(VBO& vbo, SubMesh& subMesh, int x, int y, int level, int edgeMask,
                         const TerrainRenderer* renderer) const;
    // The cached strip of the edge mask as the patch's indices.
    void UpdatePatchIndices(VBO& vbo, SubMesh& subMesh, int x, int y, int level, int edgeMask) const;

    // Whether the stored sizes agree with each other: square, 16 · 2^levels
    // intervals a side, every array as long as the sizes imply, a finite
    // positive scale. The message says what is wrong; empty when sound.
    std::string FindDamage() const;
    // Forgets the samples and everything derived from them, so that damaged
    // data draws and collides with nothing.
    void Clear();

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetScale() const { return m_Scale; }

    // Builds a well-formed map from samples (x · height + y) with every
    // patch's error and height range computed; the data builder and tests
    // make terrains with it.
    void SetHeights(int resolution, const std::vector<int16_t>& heights, const Vector3f& scale);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Heights, "m_Heights");
        transfer.Align();
        transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
        transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
        transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_Levels, "m_Levels");
        transfer.Transfer(m_Scale, "m_Scale");
    }
    static const char* GetTypeString() { return "Heightmap"; }

    TerrainData* m_TerrainData;
    std::vector<int16_t> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;
    int m_Width = 0;
    int m_Height = 0;
    int m_Levels = 0;
    Vector3f m_Scale{1.0f, 1.0f, 1.0f};
    PhysicMaterialReference m_DefaultPhysicMaterial;
};
