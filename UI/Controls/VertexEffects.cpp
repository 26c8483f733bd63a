// The vertex effects: shadow and outline copies, positions as UV1.
#include "UI/Controls/VertexEffects.h"

#include <cmath>

#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace VexelEngine::UI
{
namespace
{
// Edits the vertex list a graphic has generated, in place, and has the graphic marked dirty when
// an effect's settings or enabled state change. Property setters and the enable and disable hooks
// go through DirtyGraphic; a later rebuild hands the list to ModifyVertices, which leaves it alone
// while the effect is inactive. Shadow makes one ApplyShadow pass and Outline chains four, each
// working on the vertices the pass before it appended.
float VertexEffectDistanceClamp(float value)
{
    // A NaN fails every comparison of the clamp; it takes the upper bound.
    if (std::isnan(value))
        return 600.0f;
    return Mathf::Clamp(value, -600.0f, 600.0f);
}
}

vx::Ref<Graphic> BaseVertexEffect::get_graphic()
{
    if (!Object::op_Implicit(m_Graphic))
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

void BaseVertexEffect::DirtyGraphic()
{
    if (vx::Ref<Graphic> g = get_graphic(); Object::op_Implicit(g))
        g->SetVerticesDirty();
}

void BaseVertexEffect::OnEnable()
{
    UIBehaviour::OnEnable();
    DirtyGraphic();
}

void BaseVertexEffect::OnDisable()
{
    DirtyGraphic();
    UIBehaviour::OnDisable();
}

void Shadow::set_effectColor(Color value)
{
    m_EffectColor = value;
    DirtyGraphic();
}

void Shadow::set_effectDistance(Vector2 value)
{
    // Clamped before the comparison, so with (600, -1) stored, setting (700, -1) counts as no
    // change and dirties nothing.
    value = Vector2(VertexEffectDistanceClamp(value.x), VertexEffectDistanceClamp(value.y));
    if (m_EffectDistance == value)
        return;
    m_EffectDistance = value;
    DirtyGraphic();
}

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    DirtyGraphic();
}

// The range [A, B] becomes [A', B', A, B]: shifted copies take the old slots and the originals
// move to the end, where they draw on top. The range must lie within the list, which also keeps
// the doubled capacity sufficient.
void Shadow::ApplyShadow(std::vector<UIVertex>& verts, Color32 color, int32_t start, int32_t end, float x, float y)
{
    // One growth for the whole pass; the appends then never move the list.
    const size_t needed = verts.size() * 2;
    if (verts.capacity() < needed)
        verts.reserve(needed);
    for (int32_t i = start; i < end; ++i)
    {
        UIVertex vt = verts[size_t(i)];
        verts.push_back(vt);
        vt.position.x += x;
        vt.position.y += y;
        Color32 c = color;
        // The slot still holds the original vertex here, so its own alpha scales the shadow's: 128
        // * 128 / 255 gives 64.
        if (m_UseGraphicAlpha)
            c.a = uint8_t((int32_t(c.a) * int32_t(verts[size_t(i)].color.a)) / 255);
        vt.color = c;
        verts[size_t(i)] = vt;
    }
}

void Shadow::ModifyVertices(std::vector<UIVertex>& verts)
{
    if (!IsActive())
        return;
    ApplyShadow(verts, Color32(get_effectColor()), 0, int32_t(verts.size()), m_EffectDistance.x, m_EffectDistance.y);
}

void Outline::ModifyVertices(std::vector<UIVertex>& verts)
{
    if (!IsActive())
        return;
    const Vector2 d = get_effectDistance();
    int32_t start = 0;
    // Taken before the pass grows the list. With 4 vertices the passes cover 0-4, 4-8, 8-12 and
    // 12-16, and the untouched geometry ends up at 16-20, over all four copies.
    int32_t end = int32_t(verts.size());
    ApplyShadow(verts, Color32(get_effectColor()), start, end, d.x, d.y);
    start = end;
    end = int32_t(verts.size());
    ApplyShadow(verts, Color32(get_effectColor()), start, end, d.x, -d.y);
    start = end;
    end = int32_t(verts.size());
    ApplyShadow(verts, Color32(get_effectColor()), start, end, -d.x, d.y);
    start = end;
    end = int32_t(verts.size());
    ApplyShadow(verts, Color32(get_effectColor()), start, end, -d.x, -d.y);
}

void PositionAsUV1::ModifyVertices(std::vector<UIVertex>& verts)
{
    if (!IsActive())
        return;
    // Covers vertices an earlier effect has added too, with their shifted positions; z is dropped.
    for (UIVertex& v : verts)
        v.uv1 = Vector2(v.position.x, v.position.y);
}

VX_REGISTER_CLASS(BaseVertexEffect, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
}
VX_REGISTER_CLASS(Shadow, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_FIELD(m_EffectColor, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_EffectDistance, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_UseGraphicAlpha, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
}
VX_REGISTER_CLASS(Outline, "VexelEngine.UI", EventSystems::kUIAssembly) {}
VX_REGISTER_CLASS(PositionAsUV1, "VexelEngine.UI", EventSystems::kUIAssembly) {}
}
