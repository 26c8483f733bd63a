// Mask: renderer mask mode, notification of the maskable graphics below,
// the colour-mask copy of its graphic's material, the raycast filter.
#include "UI/Controls/Mask.h"

#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/RectTransformUtility.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "UI/Controls/Misc.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace VexelEngine::UI
{
// Makes the graphic on this object a mask for the graphics below it. Enabling or disabling the
// component updates the renderer's mask flag, marks the graphic's material dirty and tells the
// maskable components below. GetModifiedMaterial supplies a copy of the graphic's material with
// colour writing on or off. The component owns that copy and holds at most one, destroying it
// before making the next. The graphic is looked up when first needed and again if the stored one
// no longer tests as live.
vx::Ref<Graphic> Mask::get_graphic()
{
    if (!Object::op_Implicit(m_Graphic))
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

vx::Ref<RectTransform> Mask::get_rectTransform() { return GetComponent<RectTransform>(); }

void Mask::set_showMaskGraphic(bool value)
{
    if (m_ShowMaskGraphic == value)
        return;
    m_ShowMaskGraphic = value;
    // The colour mask is written while the copy is made, so the graphic has to request its
    // material again.
    if (vx::Ref<Graphic> g = get_graphic(); Object::op_Implicit(g))
        g->SetMaterialDirty();
}

bool Mask::MaskEnabled() { return IsActive() && Object::op_Implicit(get_graphic()); }

// Tests the rectangle alone, whatever the graphic's shape, and answers false without a rect
// transform.
bool Mask::IsRaycastLocationValid(Vector2 sp, const EventSystems::EventCameraRef& eventCamera)
{
    vx::Ref<RectTransform> rect = get_rectTransform();
    return Object::op_Implicit(rect) &&
           RectTransformUtility::RectangleContainsScreenPoint(rect, sp, vx::RefCast<Camera>(eventCamera));
}

void Mask::NotifyMaskStateChanged()
{
    if (vx::Ref<Graphic> g = get_graphic(); Object::op_Implicit(g))
    {
        // The flag follows IsActive, so one method serves both enabling and disabling.
        if (vx::Ref<CanvasRenderer> renderer = g->get_canvasRenderer(); Object::op_Implicit(renderer))
            renderer->set_isMask(IsActive());
        g->SetMaterialDirty();
    }
    // A graphic below may disable or destroy others when told: a list of
    // its own, each entry tested again when its turn comes.
    vx::Ref<vx::List<vx::Ref<Component>>> list = vx::New<vx::List<vx::Ref<Component>>>();
    GetComponentsInChildren<Component>(false, list);
    const vx::Ref<GameObject> own = get_gameObject();
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        const vx::Ref<Component> c = (*list)[i];
        // Skips this object's own components, the mask and its graphic included; the graphic was
        // handled above.
        if (!Object::op_Implicit(c) || c->get_gameObject() == own)
            continue;
        if (auto* maskable = dynamic_cast<IMaskable*>(c.Get()))
            maskable->ParentMaskStateChanged();
    }
}

void Mask::ClearCachedMaterial()
{
    if (Object::op_Implicit(m_RenderMaterial))
        Misc::DestroyImmediate(m_RenderMaterial);
    m_RenderMaterial = nullptr;
}

vx::Ref<Material> Mask::GetModifiedMaterial(vx::Ref<Material> baseMaterial)
{
    // Comes before the early return, so an inactive mask or a null base material does not leave an
    // old copy behind.
    ClearCachedMaterial();
    if (!IsActive() || !Object::op_Implicit(baseMaterial))
        return baseMaterial;
    // Works on a copy because the base material may be shared; writing the colour mask there would
    // change its other users.
    m_RenderMaterial = Material::Create(baseMaterial);
    m_RenderMaterial->set_name(vx::String("Mask  (") + baseMaterial->get_name() + vx::String(")"));
    m_RenderMaterial->set_hideFlags(HideFlags_HideAndDontSave);
    // Writes 15 to show the graphic and 0 to hide its colour. Without the property the copy is
    // still returned and a warning is logged, so m_ShowMaskGraphic has no effect on it.
    if (m_RenderMaterial->HasProperty(vx::String("_ColorMask")))
        m_RenderMaterial->SetInt(vx::String("_ColorMask"), m_ShowMaskGraphic ? 15 : 0);
    else
        Debug::LogWarning((vx::String("Material ") + baseMaterial->ToString() + vx::String(" doesn't have color mask")).Object(),
                          vx::Ref<vx::ScriptObject>(baseMaterial));
    return m_RenderMaterial;
}

void Mask::OnEnable()
{
    UIBehaviour::OnEnable();
    NotifyMaskStateChanged();
}

void Mask::OnDisable()
{
    UIBehaviour::OnDisable();
    ClearCachedMaterial();
    // Marks the graphic dirty after its copy is destroyed, so that it requests a material again;
    // an inactive mask then returns the base material.
    NotifyMaskStateChanged();
}

VX_REGISTER_CLASS(Mask, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_FIELD(m_ShowMaskGraphic, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_ShowGraphic"));
    VX_METHOD(MaskEnabled);
    VX_METHOD(OnSiblingGraphicEnabledDisabled);
    VX_METHOD(GetModifiedMaterial);
}
}
