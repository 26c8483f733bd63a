// Mask: clips the UI below it to the shape of the graphic on its own
// object. It marks that graphic's canvas renderer as a mask (the canvas
// writes the stencil buffer before the children and clears it after),
// tells the maskable graphics below to count their depth again whenever
// its state changes, draws its own graphic visibly or into the stencil
// buffer only, and lets pointer hits through only inside its rectangle.
// Main thread only.
#pragma once

#include "UI/Controls/MaskableGraphic.h"

namespace VexelEngine::UI
{
class Mask : public EventSystems::UIBehaviour,
             public IGraphicEnabledDisabled,
             public IMask,
             public ICanvasRaycastFilter,
             public IMaterialModifier
{
    VX_SCRIPT_CLASS(Mask, EventSystems::UIBehaviour)

    vx::Ref<Graphic> get_graphic();
    vx::Ref<RectTransform> get_rectTransform();
    bool get_showMaskGraphic() const { return m_ShowMaskGraphic; }
    void set_showMaskGraphic(bool value);

    bool MaskEnabled() override;
    void OnSiblingGraphicEnabledDisabled() override { NotifyMaskStateChanged(); }
    // Inside the rectangle, whether the mask is enabled or not.
    bool IsRaycastLocationValid(Vector2 sp, const EventSystems::EventCameraRef& eventCamera) override;
    // A copy that writes all colours or none; the previous copy is destroyed.
    vx::Ref<Material> GetModifiedMaterial(vx::Ref<Material> baseMaterial) override;

    void OnEnable() override;
    void OnDisable() override;

protected:
    friend struct VxClassMembers_Mask;
    void NotifyMaskStateChanged();
    void ClearCachedMaterial();

    bool m_ShowMaskGraphic = true;

private:
    vx::Ref<Material> m_RenderMaterial;
    vx::Ref<Graphic> m_Graphic;
};
}
