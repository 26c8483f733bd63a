// LightmapSettings: the level's baked lightmaps (at most 254), the
// lightmaps mode (single, dual, directional) and its light probes. Before a
// lightmapped object is drawn, SetupObjectLightmaps switches the lightmap
// keywords and binds the object's lightmaps and tiling to the device's
// built-in values. The object matrix, the render options and the pass
// filter by render options live here too.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"

class AwakeFromLoadQueue;
class LightProbes;

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    // Never stored; null after loading.
    PPtr<Texture2D> m_ThirdLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

enum LightmapsMode
{
    kSingleLightmapsMode = 0,
    kDualLightmapsMode = 1,
    kDirectionalLightmapsMode = 2,
};

class LightmapSettings : public LevelGameManager
{
    VX_DECLARE_OBJECT(LightmapSettings, LevelGameManager, 157, false)
    VX_DECLARE_TRANSFER_REDIRECTS(LightmapSettings)
public:
    static constexpr int kMaxLightmaps = 254;
    // The modes by value; a stored value outside them is named "Unknown".
    static const char* const kLightmapsModeNames[4];
    static const char* LightmapsModeName(int mode);

    LightmapSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    ~LightmapSettings() override;

    // Joins the additive loads of levels (MergeLightmapData) while the
    // class is registered.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Texture ids of the three references of every lightmap.
    void Rebuild();
    void AppendLightmaps(const std::vector<LightmapData>& incoming);
    bool GetUseDualLightmapsInForward() const
    {
        return m_LightmapsMode == kDualLightmapsMode && m_UseDualLightmapsInForward;
    }
    // The probes a level carries; there is no stored probe class here, so
    // only code hands them over.
    LightProbes* GetLightProbes() const { return m_LightProbesData; }
    void SetLightProbes(LightProbes* probes) { m_LightProbesData = probes; }

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    int GetCachedLightmapCount() const { return static_cast<int>(m_TextureIDs.size()); }
    const TextureID* GetCachedTextureIDs(int index) const { return m_TextureIDs[index].ids; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    struct TextureIDs
    {
        TextureID ids[3];
    };
    // Keeps the first kMaxLightmaps of the list (logging the surplus).
    void LimitLightmapCount(int current, int adding, int& allowed) const;

    std::vector<TextureIDs> m_TextureIDs;
    PPtr<Object> m_LightProbes;
    LightProbes* m_LightProbesData = nullptr;
    std::vector<LightmapData> m_Lightmaps;
    int m_LightmapsMode = kDualLightmapsMode;
    int m_BakedColorSpace = 0;
    bool m_UseDualLightmapsInForward = false;
};

template <class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}

// The current level's settings, or null.
LightmapSettings* GetLightmapSettingsPtr();
LightmapSettings& GetLightmapSettings();
// The current level's light probes, or null.
LightProbes* GetLightProbes();

// The end of an additive load: the first LightmapSettings among the loaded
// managers gives its lightmaps to the current level's (which keeps its
// mode, with a warning when the two differ), the loaded renderers and
// terrains move their indices past the current lightmaps, and the loaded
// settings object is destroyed, also when it brought no lightmaps.
void MergeLightmapData(AwakeFromLoadQueue& queue);
// Adds the current level's lightmap count to the index of every loaded
// renderer lightmapped for rendering; an index that would pass the last
// one a renderer can hold (253) becomes "no lightmap", like the lightmaps
// past the list's limit, which are not appended. Loaded terrain scripts
// are told the shift.
void PatchRendererLightmapIndices(AwakeFromLoadQueue& queue);

// True when a lightmap was bound.
bool SetupObjectLightmaps(const LightmapSettings& settings, unsigned int lightmapIndex, const Vector4f& tilingOffset,
                          bool setMatrix);
void SetupObjectMatrix(const Matrix4x4f& matrix, TransformType transformType);
int GetCurrentRenderOptions();
bool CheckShouldRenderPass(int pass, Vexel::Material& material);
