// IntermediateRenderer: a renderer that draws one asset for one frame (or
// one camera's render), made by code rather than by a component. Its
// transform info is fixed when it is initialised; it belongs to the asset's
// list of intermediate users while it draws it and is told when the asset
// goes away (OnAssetDeleted) or changes its bounds.
#pragma once

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    // Stores the material, the layer (0 from 32 on) and the shadow flags;
    // the world matrix and its transform type, the local bounds and the
    // world bounds; becomes visible.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Vexel::Material> material, int layer,
                    bool castShadows, bool receiveShadows);

    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Vexel::Material> GetMaterial(int) const override { return m_Material; }

    uint32_t GetLayerMask() const { return m_Layer < 32 ? 1u << m_Layer : 0u; }
    // Renderers kept from frame to frame (the terrain's trees) change layer.
    void SetLayer(int layer) { m_Layer = layer >= 0 && layer < 32 ? layer : 0; }
    // The asset it draws was destroyed: it must not be touched again.
    virtual void OnAssetDeleted() = 0;
    virtual void OnAssetBoundsChanged() {}

    // The renderer's own block for per-draw overrides: callers fill it,
    // point the custom properties at it and hash them.
    MaterialPropertyBlock& GetPropertyBlock() { return m_Properties; }
    void UseOwnPropertyBlock()
    {
        m_CustomProperties = &m_Properties;
        ComputeCustomPropertiesHash();
    }

    // What an asset's intermediate-user list calls: kind 0 the asset was
    // deleted, 1 its bounds changed.
    static void NotifyIntermediateUser(void* renderer, int kind);

private:
    PPtr<Vexel::Material> m_Material;
    MaterialPropertyBlock m_Properties;
    int m_Layer = 0;
};
