// The detail and tree layers of a terrain as stored: detail patches and
// prototypes, tree prototypes and placed trees. The tree arrays are stored
// inside the detail record, so the detail database writes them through its
// tree database.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Mesh;
class TerrainData;
namespace Vexel
{
class Material;
}

// A 32-bit colour stored as one packed word.
struct PackedColor
{
    uint32_t rgba = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rgba, "rgba");
    }
};

struct DetailPatch
{
    AABB bounds;
    // In memory only: the renderers drop the patch's meshes when it is set.
    bool dirty = false;
    std::vector<uint8_t> layerIndices;
    std::vector<uint8_t> numberOfObjects;

    static const char* GetTypeString() { return "DetailPatch"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bounds, "bounds");
        transfer.Transfer(layerIndices, "layerIndices");
        transfer.Align();
        transfer.Transfer(numberOfObjects, "numberOfObjects");
        transfer.Align();
    }
};

struct DetailPrototype
{
    PPtr<Vexel::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor{67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f};
    ColorRGBAf dryColor{205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f};
    float lightmapFactor = 1.0f;
    int renderMode = 2;
    int usePrototypeMesh = 0;

    // Derived by the database's refresh, never stored.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(prototype, "prototype");
        transfer.Transfer(prototypeTexture, "prototypeTexture");
        transfer.Transfer(minWidth, "minWidth");
        transfer.Transfer(maxWidth, "maxWidth");
        transfer.Transfer(minHeight, "minHeight");
        transfer.Transfer(maxHeight, "maxHeight");
        transfer.Transfer(noiseSpread, "noiseSpread");
        transfer.Transfer(bendFactor, "bendFactor");
        transfer.Transfer(healthyColor, "healthyColor");
        transfer.Transfer(dryColor, "dryColor");
        transfer.Transfer(lightmapFactor, "lightmapFactor");
        transfer.Transfer(renderMode, "renderMode");
        transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    }
};

struct TreeInstance
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    float widthScale = 0.0f;
    float heightScale = 0.0f;
    PackedColor color;
    PackedColor lightmapColor;
    int index = 0;
    // In memory only: the squared horizontal distance from the camera of
    // the tree renderer's current draw.
    float temporaryDistance = 0.0f;

    static const char* GetTypeString() { return "TreeInstance"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(widthScale, "widthScale");
        transfer.Transfer(heightScale, "heightScale");
        transfer.Transfer(color, "color");
        transfer.Transfer(lightmapColor, "lightmapColor");
        transfer.Transfer(index, "index");
    }
};

struct TreePrototype
{
    PPtr<Vexel::GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(prefab, "prefab");
        transfer.Transfer(bendFactor, "bendFactor");
    }
};

class TreeDatabase
{
public:
    // A stored prototype made ready to draw: its mesh, its own copies of the
    // prefab's materials (one set for the mesh, one for the billboard
    // texture) and the size figures the billboards are laid out from.
    struct Prototype
    {
        PPtr<Vexel::GameObject> prefab;
        PPtr<Mesh> mesh;
        std::vector<float> halfOverCutoff;
        std::vector<Vexel::Material*> materials;
        std::vector<ColorRGBAf> materialColors;
        std::vector<Vexel::Material*> imposterMaterials;
        // The instance ids of the copies: a copy that other code destroyed
        // first (the object model's final sweep goes in no set order) is
        // then not destroyed again through a dangling pointer.
        std::vector<int> materialIDs;
        std::vector<int> imposterMaterialIDs;
        float treeHeight = 1.0f;
        float treeVisibleHeight = 1.0f;
        float treeWidth = 1.0f;
        float treeAspectRatio = 1.0f;
        AABB bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
        float bendFactor = 0.0f;

        Prototype() = default;
        // Moved only while the list grows; the material copies change owner.
        Prototype(Prototype&& other) noexcept;
        Prototype& operator=(Prototype&&) = delete;
        Prototype(const Prototype&) = delete;
        ~Prototype();

        void Set(PPtr<Vexel::GameObject> prefab, float bendFactor, TerrainData& terrainData);
        // False when the material's shader has no billboard shader; the
        // billboard copy then keeps the material's own.
        bool SetMaterial(int slot, Vexel::Material* material);
    };

    explicit TreeDatabase(TerrainData* terrainData) : m_TerrainData(terrainData) {}
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    // Rebuilds the prepared prototypes from the stored ones and tells the
    // users to flush everything.
    void RefreshPrototypes();
    const std::vector<Prototype>& GetPrototypes() const { return m_Prototypes; }

    // Clamps positions to the terrain and drops trees whose prototype index
    // names no stored prototype; returns how many were dropped.
    int ValidateTrees();
    // Seats every tree on the height map (heights as fractions of the
    // terrain height) and tells the users.
    void RecalculateTreePositions();
    // Appends a seated copy of a tree of a stored prototype.
    bool AddTree(const TreeInstance& tree);
    // Removes the trees within radius of position (normalised x, z) of the
    // prototype, or of any with −1; returns how many.
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);

    TerrainData* m_TerrainData;
    std::vector<TreeInstance> m_TreeInstances;
    std::vector<TreePrototype> m_TreePrototypes;

private:
    // The height map's height at normalised (x, z) as a fraction of the
    // terrain height.
    float SeatHeight(float x, float z) const;

    std::vector<Prototype> m_Prototypes;
};

class DetailDatabase
{
public:
    enum RenderMode
    {
        kBillboardGrass = 0,
        kVertexLit = 1,
        kGrassMesh = 2,
    };
    // The vertex budget of one patch mesh of one render mode; it keeps the
    // 16-bit indices valid.
    static constexpr int kMaxPatchVertices = 50000;

    DetailDatabase(TerrainData* terrainData, TreeDatabase* treeDatabase)
        : m_TerrainData(terrainData), m_TreeDatabase(treeDatabase)
    {
        Seed(0);
    }
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    bool IsPatchEmpty(int x, int y) const;
    bool IsPatchDirty(int x, int y) const;
    void SetDetailPrototypesDirty() { m_PrototypesDirty = true; }
    bool AreDetailPrototypesDirty() const { return m_PrototypesDirty; }
    void UpdateDetailPrototypesIfDirty();
    void RefreshPrototypes();
    // Loading thread: packs the preload textures into an atlas that has no
    // instance id yet; the next refresh on the main thread enters it.
    void GenerateTextureAtlasThreaded();
    // A new mesh the caller owns with the patch's instances of the render
    // mode, or null when there are none.
    Mesh* BuildMesh(int patchX, int patchY, const Vector3f& terrainSize, int renderMode, float density);
    // Vertex and index totals of the patch's instances of the render mode.
    void ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density, int& vertexCount,
                                       int& indexCount) const;
    Texture2D* GetAtlasTexture() const;
    // The loading thread's atlas, before the main thread enters it.
    bool HasPendingAtlas() const { return m_PendingAtlas != nullptr; }

    // Checks the stored patches against the grid and the prototypes. A
    // grid that disagrees with the patch list loses every patch; a patch
    // whose counts do not fit its layers, or whose layers name a missing
    // prototype, loses its own contents only. Returns a message per fault.
    std::vector<std::string> RepairDamage();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Patches, "m_Patches");
        transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
        transfer.Transfer(m_PatchCount, "m_PatchCount");
        transfer.Transfer(m_PatchSamples, "m_PatchSamples");
        transfer.Transfer(m_RandomRotations, "m_RandomRotations");
        transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
        transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
        transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
        transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
        transfer.Transfer(m_TreeDatabase->m_TreeInstances, "m_TreeInstances");
        transfer.Transfer(m_TreeDatabase->m_TreePrototypes, "m_TreePrototypes");
        transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
    }
    static const char* GetTypeString() { return "DetailDatabase"; }

    TerrainData* m_TerrainData;
    TreeDatabase* m_TreeDatabase;
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    int m_PatchCount = 0;
    int m_PatchSamples = 8;
    std::vector<Vector3f> m_RandomRotations;
    ColorRGBAf m_WavingGrassTint{0.7f, 0.6f, 0.5f, 0.0f};
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;

private:
    void RefreshPrototypesStep1(std::vector<Texture2D*>& textures);
    void PackAtlas(Texture2D* atlas, std::vector<Texture2D*>& textures, bool upload);
    void RemapPrototypeUVs(const std::vector<Rectf>& rects);
    void GenerateMesh(Mesh& mesh, int patchX, int patchY, const Vector3f& terrainSize, int renderMode, float density,
                      int vertexCount, int indexCount);
    void Seed(uint32_t seed);
    uint32_t NextRandom();
    float NextRandomFloat() { return static_cast<float>(NextRandom() & 0x7FFFFF) / 8388607.0f; }

    bool m_PrototypesDirty = true;
    int m_AtlasID = 0;
    Texture2D* m_PendingAtlas = nullptr;
    std::vector<Rectf> m_AtlasRects;
    uint32_t m_Random[4] = {};
};
