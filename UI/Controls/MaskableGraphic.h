// MaskableGraphic and StencilMaterial: a graphic below masks draws only
// where every mask above it has drawn. Before its material is used it
// counts the levels above it that hold an enabled mask and swaps its
// material for a shared copy that tests the stencil buffer against
// 2^depth - 1. StencilMaterial is the reference-counted cache of those
// copies, one per base material and stencil value, so graphics under the
// same mask keep batching together. Main thread only.
#pragma once

#include <vector>

#include "UI/Controls/Graphic.h"

namespace VexelEngine::UI
{
class IMask
{
public:
    virtual ~IMask() = default;
    virtual bool MaskEnabled() = 0;
};

class IMaskable
{
public:
    virtual ~IMaskable() = default;
    // A mask above was enabled, disabled or changed its graphic.
    virtual void ParentMaskStateChanged() = 0;
};

class StencilMaterial : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(StencilMaterial, vx::ScriptObject)

    // One more holder of the copy of baseMat that tests for stencilID; null
    // for a stencil value of 0 or less, no material, or a material whose
    // shader has no stencil reference.
    static vx::Ref<Material> Add(vx::Ref<Material> baseMat, int32_t stencilID);
    // One holder less; the last destroys the copy.
    static void Remove(vx::Ref<Material> customMat);

private:
    struct MatEntry
    {
        vx::Ref<Material> baseMat;
        vx::Ref<Material> customMat;
        int32_t count = 0;
        int32_t stencilID = 0;
    };
    static std::vector<MatEntry>& List();
};

class MaskableGraphic : public Graphic, public IMaskable
{
    VX_SCRIPT_CLASS(MaskableGraphic, Graphic)

    bool get_maskable() const { return m_Maskable; }
    void set_maskable(bool value);
    vx::Ref<Material> get_material() override;
    void set_material(vx::Ref<Material> value) override { Graphic::set_material(value); }
    void SetMaterialDirty() override;
    void ParentMaskStateChanged() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

    // Levels above this object holding an enabled mask, at most 8.
    int32_t GetStencilForGraphic();

protected:
    friend struct VxClassMembers_MaskableGraphic;
    void ClearMaskMaterial();
    void UpdateInternalState();

    bool m_Maskable = true;

private:
    vx::Ref<Material> m_MaskMaterial;
    bool m_IncludeForMasking = false;
    int32_t m_StencilValue = 0;
    bool m_ShouldRecalculate = true;
};
}
