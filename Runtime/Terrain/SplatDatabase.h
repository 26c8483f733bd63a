// SplatDatabase: the terrain's texture layers and the alpha maps that
// weight them, four layers per map (one per colour channel).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class TerrainData;

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize{15.0f, 15.0f};
    Vector2f tileOffset{0.0f, 0.0f};

    static const char* GetTypeString() { return "SplatPrototype"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(normalMap, "normalMap");
        transfer.Transfer(tileSize, "tileSize");
        transfer.Transfer(tileOffset, "tileOffset");
    }
};

class SplatDatabase
{
public:
    explicit SplatDatabase(TerrainData* terrainData) : m_TerrainData(terrainData) {}
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    // Gives every layer group whose alpha map is missing a new one: the
    // first covers the terrain with layer 0, the others weigh nothing.
    void AwakeFromLoad(AwakeFromLoadMode mode);
    // Brings stored sizes into range before anything bakes or draws: map
    // resolutions outside 1 to 4096 become 512, a layer's tile size that is
    // not a finite positive number the default, a tile offset that is not
    // finite 0. Says what it repaired.
    std::vector<std::string> RepairDamage();
    // Every weight, pixel-major, one byte per layer: out[(y · A + x) · n + k].
    void GetAlphamaps(std::vector<uint8_t>& out);
    Texture2D* AllocateAlphamap(const ColorRGBAf& color);
    Texture2D* GetAlphaTexture(int index) const;
    // Bakes the far texture: every layer's texture, sampled nearest-texel
    // at its tiling, weighted by the alpha maps.
    void RecalculateBasemap(bool upload);
    // Whether it baked: only a dirty base map is baked (and uploaded).
    bool RecalculateBasemapIfDirty();
    // The bake of the loading thread: the base map is made outside the
    // object table and enters it when the main thread uploads it.
    void RecalculateBasemapThreaded();
    void UploadBasemap();
    // The base map while it exists; objects are torn down in any order at
    // shutdown, so it is looked up by id rather than held by pointer.
    Texture2D* GetBasemap() const
    {
        return m_PendingBaseMap != nullptr ? m_PendingBaseMap : static_cast<Texture2D*>(PPtr<Texture2D>(m_BaseMapID));
    }
    void SetBasemapDirty(bool dirty) { m_BaseMapDirty = dirty; }
    int GetDepth() const { return static_cast<int>(m_Splats.size()); }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Splats, "m_Splats");
        transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
        transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
        transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
    }
    static const char* GetTypeString() { return "SplatDatabase"; }

    TerrainData* m_TerrainData;
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;
    int m_BaseMapID = 0;
    // Baked on the loading thread, not yet in the object table; owned.
    Texture2D* m_PendingBaseMap = nullptr;
    bool m_BakingOffMainThread = false;
    bool m_BaseMapDirty = true;
    // The maps this record made itself; destroyed with it.
    std::vector<int> m_CreatedAlphaTextures;
};
