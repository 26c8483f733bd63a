// Heightmap: the height samples of one terrain and what is derived from
// them: height and normal queries, the per-patch level-of-detail error and
// height range, patch boxes and the patch index, and the physics height
// field that the terrain colliders on it share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class NxHeightField;
class NxHeightFieldDesc;
class TerrainData;
class TerrainRenderer;
class VBO;
struct SubMesh;

// The height field's physics material. The material class belongs to the
// physics library above this one, so the reference is kept as its stored
// pointer fields and resolved by the physics module.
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

// What the height map asks of a terrain collider built on it: the
// colliders live in the physics library above this one.
class HeightmapCollider
{
public:
    // Makes the collider's shape again (from the height map's field).
    virtual void RecreateFromHeightmap() = 0;

protected:
    ~HeightmapCollider() = default;
};
typedef ListNode<HeightmapCollider> HeightmapColliderNode;

class Heightmap
{
public:
    // A height value of this size stands for the full height m_Scale.y.
    static constexpr float kMaxHeight = 32766.0f;
    // Patches span 16 sample intervals, 17 samples a side.
    static constexpr int kPatchSize = 17;

    explicit Heightmap(TerrainData* terrainData) : m_TerrainData(terrainData) {}
    // Releases the height field and leaves every collider on the list
    // unlinked, so that a collider's later clean-up finds itself alone.
    virtual ~Heightmap();
    // A copy holds the samples and what is derived from them; it has no
    // colliders and makes a height field of its own.
    Heightmap(const Heightmap& other);
    Heightmap& operator=(const Heightmap& other);
    // After loading: the height field is made (or reloaded), then every
    // collider on the list is made again, each once.
    virtual void AwakeFromLoad();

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

    // --- physics ---
    // The kit material index of m_DefaultPhysicMaterial (all of it); 0
    // without a material or a physics module.
    int GetMaterialIndex() const;
    // The height field, made on the first request; null without a physics
    // module or without samples to build it from.
    NxHeightField* GetNxHeightField();
    void CreateNx();
    void UpdateNx();
    void CleanupNx();
    // Fills the description; its samples are a new buffer (kMemTerrain) the
    // caller frees with FreeDescSamples. False (nothing allocated) when the
    // samples do not fill the map's sizes.
    bool BuildDesc(NxHeightFieldDesc& desc) const;
    static void FreeDescSamples(NxHeightFieldDesc& desc);
    // Colliders link themselves in at the front when they make their shape
    // and unlink in their clean-up.
    void AddTerrainCollider(HeightmapColliderNode& node) { m_TerrainColliders.push_front(node); }
    size_t GetTerrainColliderCount() const { return m_TerrainColliders.size(); }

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

private:
    List<HeightmapColliderNode> m_TerrainColliders;
    NxHeightField* m_NxHeightField = nullptr;
};
