// MaskableGraphic's stencil depth and material swap; the stencil material
// cache.
#include "UI/Controls/MaskableGraphic.h"

#include <algorithm>
#include <string>

#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "UI/Controls/LayoutRebuilder.h"
#include "UI/Controls/Misc.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace VexelEngine::UI
{
namespace
{
// Whether a level's components hold a mask, and whether one is enabled;
// the components are read into a borrowed list.
void MaskLevelState(const vx::Ref<Transform>& level, bool& holdsMask, bool& enabledMask)
{
    holdsMask = enabledMask = false;
    PooledLayoutComponents components;
    const vx::Ref<ComponentList>& list = components.list;
    level->GetComponents<Component>(list);
    for (int32_t i = 0; i < list->Count(); ++i)
        if (auto* mask = dynamic_cast<IMask*>((*list)[i].Get()))
        {
            holdsMask = true;
            if (mask->MaskEnabled())
                enabledMask = true;
        }
}
}  // namespace

std::vector<StencilMaterial::MatEntry>& StencilMaterial::List()
{
    static std::vector<MatEntry> list;
    return list;
}

vx::Ref<Material> StencilMaterial::Add(vx::Ref<Material> baseMat, int32_t stencilID)
{
    if (stencilID <= 0 || !Object::op_Implicit(baseMat))
        return nullptr;
    if (!baseMat->HasProperty(vx::String("_Stencil")))
    {
        Debug::LogWarning(
            (vx::String("Material ") + baseMat->get_name() + vx::String(" doesn't have stencil properties")).Object(),
            vx::Ref<vx::ScriptObject>(baseMat));
        return nullptr;
    }
    // By identity: a live engine object has one script object, and an entry
    // left from a material that is gone never answers for a later one.
    for (MatEntry& entry : List())
        if (entry.baseMat.Get() == baseMat.Get() && entry.stencilID == stencilID)
        {
            ++entry.count;
            return entry.customMat;
        }
    MatEntry entry;
    entry.count = 1;
    entry.baseMat = baseMat;
    entry.stencilID = stencilID;
    entry.customMat = Material::Create(baseMat);
    entry.customMat->set_name(vx::String("Stencil ") + vx::String(std::to_string(stencilID)) + vx::String(" (") +
                              baseMat->get_name() + vx::String(")"));
    entry.customMat->set_hideFlags(HideFlags_HideAndDontSave);
    if (baseMat->HasProperty(vx::String("_StencilComp")))
        entry.customMat->SetInt(vx::String("_StencilComp"), 3);  // equal
    entry.customMat->SetInt(vx::String("_Stencil"), stencilID);
    List().push_back(entry);
    return entry.customMat;
}

void StencilMaterial::Remove(vx::Ref<Material> customMat)
{
    if (!Object::op_Implicit(customMat))
        return;
    std::vector<MatEntry>& list = List();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->customMat.Get() == customMat.Get())
        {
            if (--it->count == 0)
            {
                const vx::Ref<Material> copy = it->customMat;
                list.erase(it);
                Misc::DestroyImmediate(copy);
            }
            return;
        }
}

void MaskableGraphic::set_maskable(bool value)
{
    if (value == m_Maskable)
        return;
    m_Maskable = value;
    // Takes effect at the next material query, not only after the next
    // change of the masks above.
    m_ShouldRecalculate = true;
    SetMaterialDirty();
}

void MaskableGraphic::SetMaterialDirty()
{
    Graphic::SetMaterialDirty();
    ClearMaskMaterial();
}

void MaskableGraphic::ClearMaskMaterial()
{
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
}

void MaskableGraphic::ParentMaskStateChanged()
{
    m_ShouldRecalculate = true;
    SetMaterialDirty();
}

void MaskableGraphic::OnEnable()
{
    Graphic::OnEnable();
    m_ShouldRecalculate = true;
}

void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    ClearMaskMaterial();
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    m_ShouldRecalculate = true;
}

int32_t MaskableGraphic::GetStencilForGraphic()
{
    int32_t depth = 0;
    for (vx::Ref<Transform> t = get_transform()->get_parent(); t; t = t->get_parent())
    {
        bool holds = false, enabled = false;
        MaskLevelState(t, holds, enabled);
        if (enabled)
            depth = std::min(depth + 1, 8);
    }
    return depth;
}

void MaskableGraphic::UpdateInternalState()
{
    if (!m_ShouldRecalculate)
        return;
    m_StencilValue = GetStencilForGraphic();
    m_IncludeForMasking = false;
    if (m_Maskable)
        for (vx::Ref<Transform> t = get_transform()->get_parent(); t; t = t->get_parent())
        {
            bool holds = false, enabled = false;
            MaskLevelState(t, holds, enabled);
            if (holds)
            {
                m_IncludeForMasking = true;
                break;
            }
        }
    m_ShouldRecalculate = false;
}

vx::Ref<Material> MaskableGraphic::get_material()
{
    UpdateInternalState();
    if (m_IncludeForMasking)
    {
        if (!Object::op_Implicit(m_MaskMaterial))
            m_MaskMaterial = StencilMaterial::Add(Graphic::get_material(), (1 << m_StencilValue) - 1);
        if (Object::op_Implicit(m_MaskMaterial))
            return m_MaskMaterial;
    }
    return Graphic::get_material();
}

VX_REGISTER_CLASS(StencilMaterial, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_METHOD(Add);
    VX_METHOD(Remove);
}
VX_REGISTER_CLASS(MaskableGraphic, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_METHOD(OnTransformParentChanged);
    VX_FIELD(m_Maskable, vx::kFieldPrivate);
    VX_METHOD(ParentMaskStateChanged);
    VX_METHOD(GetStencilForGraphic);
}
}
