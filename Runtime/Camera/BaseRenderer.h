// BaseRenderer: what render loops, culling and batching see of anything
// drawable: its transform info (world matrix, world and local bounds,
// inverse scale, transform type), lightmap data, shadow flags, per-renderer
// property overrides with their hash, the packed sorting value, and a few
// virtual queries (layer, materials, sub-sets, batching and sorting keys).
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"

class ChannelAssigns;
class MaterialPropertyBlock;

enum RendererType : uint8_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 4,
    kRendererParticle = 5,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 9,
};

struct TransformInfo
{
    Matrix4x4f worldMatrix = Matrix4x4f::identity;
    AABB worldAABB;
    AABB localAABB;
    float invScale = 1.0f;
    TransformType transformType = kNoScaleTransform;
};

class BaseRenderer
{
public:
    static constexpr uint8_t kNoLightmap = 255;
    static constexpr uint8_t kLightmapShadowsOnly = 254;
    static constexpr uint32_t kCustomPropertiesSeed = 0x9747B28C;

    explicit BaseRenderer(RendererType type);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // --- virtual operations, in table order ---
    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
    virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Vexel::Material> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int index) const { return index; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual uint32_t GetMeshIDSmall() const { return 0; }
    virtual int GetDistanceSortPriority() const { return 0; }
    // The scene moved this renderer's node to handle (renderer components
    // keep it; one-frame renderers have none).
    virtual void NotifySceneHandleChange(int) {}

    // Runs UpdateTransformInfo when either dirty flag is set, clearing both.
    const AABB& GetWorldAABB();
    void GetWorldAABB(AABB& out) { out = GetWorldAABB(); }
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    TransformInfo& GetTransformInfoForWriting() { return m_TransformInfo; }
    bool IsTransformDirty() const { return m_TransformDirty; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }

    RendererType GetRendererType() const { return m_RendererType; }

    // Lightmaps: 255 none, 254 lightmapped for shadows only.
    int GetLightmapIndexInt() const { return m_LightmapIndex == kNoLightmap ? -1 : m_LightmapIndex; }
    uint8_t GetLightmapIndex() const { return m_LightmapIndex; }
    // -1 stores 255; 0..255 as they are; anything else stores 255 with an
    // error.
    void SetLightmapIndexIntNoDirty(int index);
    bool IsLightmappedForRendering() const { return m_LightmapIndex < kLightmapShadowsOnly; }
    bool IsLightmappedForShadows() const { return m_LightmapIndex != kNoLightmap; }
    const Vector4f& GetLightmapST() const { return m_LightmapTilingOffset; }

    bool GetCastShadows() const { return m_CastShadows; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }
    // Deferred lighting: some material has no sub-shader for that path.
    bool GetNeedsForward() const { return m_NeedsForward; }
    void SetNeedsForward(bool needsForward) { m_NeedsForward = needsForward; }

    const MaterialPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
    uint32_t GetCustomPropertiesHash() const { return m_CustomPropertiesHash; }
    // Hashes the block's values (0 without a block) and keeps the result.
    uint32_t ComputeCustomPropertiesHash();
    // Before the renderer is drawn with a material: the values of its block
    // that the shader's sub-shader feeds to its fixed-function state are
    // written into the material (colours, floats and matrices; other shapes
    // are not). Nothing without a block, or for a sub-shader that reads no
    // property there.
    void ApplyCustomProperties(Vexel::Material& material, Shader* shader, int subShaderIndex) const;

    // Low 16 bits the sorting layer's value, high 16 bits the sorting order.
    uint32_t GetLayeringData() const { return m_LayeringData; }
    void SetLayeringData(uint32_t value) { m_LayeringData = value; }

protected:
    Vector4f m_LightmapTilingOffset;
    RendererType m_RendererType;
    uint8_t m_LightmapIndex = kNoLightmap;
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;
    bool m_IsVisibleInScene = false;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    bool m_NeedsForward = false;
    TransformInfo m_TransformInfo;
    MaterialPropertyBlock* m_CustomProperties = nullptr;
    uint32_t m_CustomPropertiesHash = 0;
    uint32_t m_LayeringData = 0;
};
